// The processor check: the one reading of an x86 processor's features, and
// the decisions over what it read.

#include "solver/processor.h"

#include <stdint.h>

#ifdef TOVIK_X86
#include <cpuid.h>
#endif

namespace tovik {

// The processor says it runs AVX2 in leaf 7 (EBX bit 5), and the system
// saves the 256-bit registers: it has enabled XSAVE (leaf 1, ECX bit 27),
// the processor has AVX (ECX bit 28), and XCR0 has both the SSE state (bit
// 1) and the AVX state (bit 2) on. Without the AVX state, as Linux booted
// with clearcpuid=avx leaves it, any AVX2 instruction is illegal.
bool runs_avx2(const Processor& processor) {
  constexpr uint32_t kOsxsaveAndAvx = 1u << 27 | 1u << 28;
  constexpr uint32_t kSseAndAvxState = 1u << 1 | 1u << 2;
  constexpr uint32_t kAvx2 = 1u << 5;
  return (processor.leaf1_ecx & kOsxsaveAndAvx) == kOsxsaveAndAvx &&
         (processor.xcr0 & kSseAndAvxState) == kSseAndAvxState &&
         (processor.leaf7_ebx & kAvx2) != 0;
}

#ifdef TOVIK_X86
// Asks the processor directly through the compiler's <cpuid.h>, and only
// when the products choose their version: __builtin_cpu_supports() brings
// in a start-up routine that runs a dozen CPUID instructions in every
// process, and in a virtual machine each one traps to the host, so the
// record is read with two at most. A plain asm with a constant input reads
// to the compiler as a pure computation, which it may hoist above the
// OSXSAVE test, so the asm is volatile, and the whole reading stays a
// function of its own that runs where it is called.
[[gnu::noinline]] Processor read_processor() {
  return read_processor_from(
      [](uint32_t leaf) {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        __cpuid_count(leaf, 0, eax, ebx, ecx, edx);
        return CpuidRegisters{ebx, ecx};
      },
      [] {
        unsigned xcr0 = 0, xcr0_high = 0;
        __asm__ volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0_high) : "c"(0));
        return uint32_t{xcr0};
      });
}
#else
Processor read_processor() { return {}; }
#endif

}  // namespace tovik
