// What the processor runs: the check that chooses the version of the
// products on x86.

#ifndef TOVIK_SOLVER_PROCESSOR_H_
#define TOVIK_SOLVER_PROCESSOR_H_

#include <stdint.h>

namespace tovik {

// Whether an x86 processor and its system run AVX2, from CPUID leaf 1's
// ECX, XCR0, and leaf 7's EBX; a register that could not be read is 0. A
// pure function of the values, so that every state can be tested.
bool avx2_usable(uint32_t leaf1_ecx, uint32_t xcr0, uint32_t leaf7_ebx);

// x86, built by GCC or Clang: the products have an AVX2 version there, and
// the check below asks the processor for it.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define TOVIK_X86 1
#endif

#ifdef TOVIK_X86
// Whether this processor and its system run AVX2, from CPUID and XGETBV
// as avx2_usable() decides. Each call asks the processor anew, and never
// fails.
bool processor_runs_avx2();
#endif

}  // namespace tovik

#endif  // TOVIK_SOLVER_PROCESSOR_H_
