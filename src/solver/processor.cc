// The processor check: which of the products' versions an x86 processor
// and its system run.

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
bool avx2_usable(uint32_t leaf1_ecx, uint32_t xcr0, uint32_t leaf7_ebx) {
  constexpr uint32_t kOsxsaveAndAvx = 1u << 27 | 1u << 28;
  constexpr uint32_t kSseAndAvxState = 1u << 1 | 1u << 2;
  constexpr uint32_t kAvx2 = 1u << 5;
  return (leaf1_ecx & kOsxsaveAndAvx) == kOsxsaveAndAvx &&
         (xcr0 & kSseAndAvxState) == kSseAndAvxState &&
         (leaf7_ebx & kAvx2) != 0;
}

#ifdef TOVIK_X86
// Asks the processor what avx2_usable() decides from, directly through the
// compiler's <cpuid.h>, and only when the products choose their version:
// __builtin_cpu_supports() brings in a start-up routine that runs a dozen
// CPUID instructions in every process, and in a virtual machine each one
// traps to the host.
//
// Each register is read only where it may be. xgetbv is an illegal
// instruction unless the system has enabled XSAVE (OSXSAVE), and leaf 7 is
// there on every processor with AVX; every i686 or later has leaf 1, so
// nothing asks for the highest leaf. A plain asm with a constant input
// reads to the compiler as a pure computation, which it may hoist above
// the OSXSAVE test, so the asm is volatile, and the whole check stays a
// function of its own that runs where it is called.
[[gnu::noinline]] bool processor_runs_avx2() {
  unsigned eax = 0, ebx = 0, leaf1_ecx = 0, edx = 0;
  __cpuid(1, eax, ebx, leaf1_ecx, edx);
  unsigned xcr0 = 0, xcr0_high = 0;
  if ((leaf1_ecx & bit_OSXSAVE) != 0) {
    __asm__ volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0_high) : "c"(0));
  }
  unsigned leaf7_ebx = 0, ecx = 0;
  if ((leaf1_ecx & bit_AVX) != 0) __cpuid_count(7, 0, eax, leaf7_ebx, ecx, edx);
  return avx2_usable(leaf1_ecx, xcr0, leaf7_ebx);
}
#endif

}  // namespace tovik
