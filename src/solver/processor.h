// What the processor runs: its features, read once into one record, and
// the pure decisions over the record that say which versions of the
// products it runs.

#ifndef TOVIK_SOLVER_PROCESSOR_H_
#define TOVIK_SOLVER_PROCESSOR_H_

#include <stdint.h>

// x86, built by GCC or Clang: the products have an AVX2 version there, and
// the processor is asked for it.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define TOVIK_X86 1
#endif

namespace tovik {

// The registers that the decisions read, as the processor and its system
// give them; a register that was not read is 0. Off x86 nothing is read.
struct Processor {
  uint32_t leaf1_ecx;  // CPUID leaf 1, ECX
  uint32_t xcr0;       // XCR0, read by XGETBV where leaf 1 has OSXSAVE
  uint32_t leaf7_ebx;  // CPUID leaf 7, subleaf 0, EBX, where OSXSAVE too
};

// Gives this processor's record: on x86 one CPUID of leaf 1 and, where the
// system has enabled XSAVE, one XGETBV and one CPUID of leaf 7, as
// read_processor_from() asks them; elsewhere all zeros. Each call asks the
// processor anew, and never fails.
Processor read_processor();

// What CPUID gives for a leaf, subleaf 0, of the registers that the record
// takes.
struct CpuidRegisters {
  uint32_t ebx;
  uint32_t ecx;
};

// The reading of the record from the two instructions, which
// read_processor() gives it: cpuid(leaf) runs CPUID and xgetbv() XGETBV
// for XCR0. Leaf 1 always; XGETBV, an illegal instruction unless the
// system has enabled XSAVE, only where leaf 1 has OSXSAVE (ECX bit 27),
// not merely XSAVE (bit 26), which says only that the processor has it;
// and leaf 7 there too, as OSXSAVE says the processor has XSAVE's own leaf
// 0xD, so that its highest leaf is past 7. A template over the two, so
// that a test gives it registers of its own and sees what it asks.
template <typename Cpuid, typename Xgetbv>
Processor read_processor_from(Cpuid cpuid, Xgetbv xgetbv) {
  constexpr uint32_t kOsxsave = 1u << 27;
  Processor processor = {};
  processor.leaf1_ecx = cpuid(1).ecx;
  if ((processor.leaf1_ecx & kOsxsave) != 0) {
    processor.xcr0 = xgetbv();
    processor.leaf7_ebx = cpuid(7).ebx;
  }
  return processor;
}

// Every processor of the target runs the baseline.
inline bool runs_baseline(const Processor&) { return true; }

// Whether an x86 processor and its system run AVX2: the processor has AVX
// and AVX2, and the system has enabled XSAVE and saves both the SSE and
// the AVX state.
bool runs_avx2(const Processor& processor);

}  // namespace tovik

#endif  // TOVIK_SOLVER_PROCESSOR_H_
