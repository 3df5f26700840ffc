// The processor check: its decisions from every state of the bits they
// read, and, on Linux on x86, its reading of this processor.

#include "solver/processor.h"

#include <gtest/gtest.h>
#include <stdint.h>

#include <fstream>
#include <string>

namespace tovik {
namespace {

// Every state of the bits that the choice reads, one missing at a time and
// all together, as CPUID and XGETBV give them; qemu cannot make some of
// them, such as XSAVE enabled without the AVX state.
TEST(Processor, AvxTwoOnlyWhereProcessorAndSystemRunIt) {
  constexpr uint32_t kOsxsave = 1u << 27;  // leaf 1, ECX
  constexpr uint32_t kAvx = 1u << 28;      // leaf 1, ECX
  constexpr uint32_t kSseState = 1u << 1;  // XCR0
  constexpr uint32_t kAvxState = 1u << 2;  // XCR0
  constexpr uint32_t kAvx2 = 1u << 5;      // leaf 7, EBX
  const struct {
    const char* what;
    Processor processor;
    bool usable;
  } cases[] = {
      {"everything", {kOsxsave | kAvx, kSseState | kAvxState, kAvx2}, true},
      {"every other bit set too", {~0u, ~0u, ~0u}, true},
      {"no XSAVE enabled", {kAvx, kSseState | kAvxState, kAvx2}, false},
      {"no AVX", {kOsxsave, kSseState | kAvxState, kAvx2}, false},
      {"no SSE state", {kOsxsave | kAvx, kAvxState, kAvx2}, false},
      {"no AVX state (clearcpuid=avx)",
       {kOsxsave | kAvx, kSseState, kAvx2},
       false},
      {"no AVX2", {kOsxsave | kAvx, kSseState | kAvxState, 0}, false},
      {"nothing", {0, 0, 0}, false},
      {"all but the bits asked for",
       {~(kOsxsave | kAvx), ~(kSseState | kAvxState), ~kAvx2},
       false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(runs_avx2(c.processor), c.usable) << c.what;
    EXPECT_TRUE(runs_baseline(c.processor)) << c.what;
  }
}

// The reading asks each register only where it may, from every state of
// the two bits that guard it, and takes what it reads into the record:
// XGETBV and leaf 7 only behind OSXSAVE, never behind XSAVE alone, and
// CPUID twice at most, XGETBV once.
TEST(Processor, ReadsEachRegisterOnlyWhereItMay) {
  constexpr uint32_t kXsave = 1u << 26;    // leaf 1, ECX
  constexpr uint32_t kOsxsave = 1u << 27;  // leaf 1, ECX
  const struct {
    const char* what;
    uint32_t leaf1_ecx;
    const char* asked;
    Processor processor;
  } cases[] = {
      {"neither", 0, "cpuid 1", {0, 0, 0}},
      {"XSAVE without OSXSAVE", kXsave, "cpuid 1", {kXsave, 0, 0}},
      {"all but OSXSAVE", ~kOsxsave, "cpuid 1", {~kOsxsave, 0, 0}},
      {"OSXSAVE", kOsxsave, "cpuid 1, xgetbv, cpuid 7", {kOsxsave, 0x7, 0x20}},
      {"every bit", ~0u, "cpuid 1, xgetbv, cpuid 7", {~0u, 0x7, 0x20}},
  };
  for (const auto& c : cases) {
    std::string asked;
    const auto ask = [&](const std::string& what) {
      asked += (asked.empty() ? "" : ", ") + what;
    };
    const auto cpuid = [&](uint32_t leaf) {
      ask("cpuid " + std::to_string(leaf));
      if (leaf == 1) return CpuidRegisters{0xB1, c.leaf1_ecx};
      if (leaf == 7) return CpuidRegisters{0x20, 0x71};
      return CpuidRegisters{0xBAD, 0xBAD};
    };
    const auto xgetbv = [&] {
      ask("xgetbv");
      return uint32_t{0x7};
    };
    const Processor got = read_processor_from(cpuid, xgetbv);
    EXPECT_EQ(asked, c.asked) << c.what;
    EXPECT_EQ(got.leaf1_ecx, c.processor.leaf1_ecx) << c.what;
    EXPECT_EQ(got.xcr0, c.processor.xcr0) << c.what;
    EXPECT_EQ(got.leaf7_ebx, c.processor.leaf7_ebx) << c.what;
  }
}

#if defined(TOVIK_X86) && defined(__linux__)
// The kernel lists avx2 among a processor's flags only where the processor
// has it and the system saves its registers, as the check asks; a register
// read from the wrong leaf, or one left unread, tells them apart.
TEST(Processor, ReadsWhatTheSystemSays) {
  std::ifstream cpuinfo("/proc/cpuinfo");
  std::string line;
  while (std::getline(cpuinfo, line) && line.rfind("flags", 0) != 0) {
  }
  if (line.empty()) GTEST_SKIP() << "/proc/cpuinfo lists no flags here";
  const bool listed = (line + " ").find(" avx2 ") != std::string::npos;
  EXPECT_EQ(runs_avx2(read_processor()), listed) << line;
}
#endif

}  // namespace
}  // namespace tovik
