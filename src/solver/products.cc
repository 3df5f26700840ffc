// The polynomial products of the count: the kernels of products_kernels.inc
// built once per version (the baseline and, on x86, AVX2), and the choice
// between them at the first product.

#include "solver/products.h"

// What the kernel text uses, which it cannot include itself inside the
// namespaces it is built in.
#include <stddef.h>  // IWYU pragma: keep
#include <stdint.h>
#include <string.h>  // IWYU pragma: keep

#include "solver/processor.h"

#ifdef TOVIK_X86
#include <immintrin.h>
#endif

namespace tovik {
namespace {

// The five products of one version, as its kernels list them.
struct Kernels {
  void (*multiply)(uint32_t* a, const uint32_t* b, int32_t degree);
  void (*square)(uint32_t* a, int32_t degree);
  void (*multiply_by_edges)(uint32_t* a, const uint32_t* b, int32_t degree);
  void (*square_counts)(uint32_t* a, int32_t degree);
  uint32_t (*top_coefficient)(const uint32_t* a, const uint32_t* b,
                              int32_t degree);
};

// The products are nearly all of the count's work, and their inner loops
// vectorise. With AVX2 a processor multiplies eight 32-bit lanes at once,
// where the x86 baseline has no 32-bit vector multiply at all, so on x86
// the kernels are built twice and the count asks the processor, once,
// which to run. That earns its place: the baseline takes several times the
// instructions of AVX2 on the largest input and on the grid's worst
// (bench/README.md gives the counts, with the command that takes them).
//
// The versions' lanes are GCC and Clang vectors of 32 bytes: one register
// with AVX2, two with x86-64's baseline SSE2, scalar code on i686, whose
// baseline has no SSE2, and whatever the processor has elsewhere. How far
// each version's kernels unroll is its own: AVX2 builds six sets of lanes
// of a square at once, and takes four sets of a product a round, so that
// the round's own steps are shared. The baseline keeps to two and one: on
// x86 each of its 32-bit multiplications takes several instructions, and
// more sets save it little for much more of the program's code, for a
// version that a processor with AVX2 never runs (bench/README.md gives the
// counts and sizes).

namespace baseline {
typedef uint32_t Lanes __attribute__((vector_size(32)));
constexpr int kSquareSets = 2;
constexpr int kRound = 1;
constexpr int kCountsSquareSets = 0;
#include "solver/products_kernels.inc"  // IWYU pragma: keep
}  // namespace baseline

#ifdef TOVIK_X86
// Every function from here to the end of the region is built for AVX2,
// the kernels' helpers and lambdas among them, so that none passes its
// lanes to one built for the baseline.
#ifdef __clang__
#pragma clang attribute push(__attribute__((target("avx2"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2 {
typedef uint32_t Lanes __attribute__((vector_size(32)));
constexpr int kSquareSets = 6;
constexpr int kRound = 4;
// The 16-bit terms of the square of the counts take more registers.
constexpr int kCountsSquareSets = 4;
// The kernel text's 16-bit multiply-add, one vpmaddwd, over its Halves,
// named here too since the text looks the function up where it is defined.
typedef uint16_t Halves __attribute__((vector_size(32)));
[[gnu::always_inline]] inline Lanes multiply_add_halves(Halves x, Halves y) {
  return reinterpret_cast<Lanes>(_mm256_madd_epi16(
      reinterpret_cast<__m256i>(x), reinterpret_cast<__m256i>(y)));
}
#include "solver/products_kernels.inc"  // IWYU pragma: keep
}  // namespace avx2
#ifdef __clang__
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

// The version the products run, chosen at the first product unless a test
// chose. The choice is a plain flag, tested at each product: it needs
// nothing from the loader, so it works in a static binary on any C
// library, and unlike a pointer to the chosen kernels it puts no table of
// pointers in writable data, only these two bytes of .bss. The lists of
// kernels are constants, which each call folds into a direct call.
bool g_chosen = false;
Version g_version = Version::kBaseline;

void choose(Version version) {
  g_version = version;
  g_chosen = true;
}

// Runs `call` on the kernels of the chosen version: the one place that
// names each version's kernels.
template <typename Call>
[[gnu::always_inline]] inline auto with_kernels(Call call) {
  if (!g_chosen) choose(best_version());
#ifdef TOVIK_X86
  if (g_version == Version::kAvx2) return call(avx2::kKernels);
#endif
  return call(baseline::kKernels);
}

}  // namespace

Version best_version() {
#ifdef TOVIK_X86
  if (processor_runs_avx2()) return Version::kAvx2;
#endif
  return Version::kBaseline;
}

void use_version(Version version) { choose(version); }

void multiply(uint32_t* a, const uint32_t* b, int32_t degree) {
  with_kernels([&](const Kernels& k) { k.multiply(a, b, degree); });
}

void square(uint32_t* a, int32_t degree) {
  with_kernels([&](const Kernels& k) { k.square(a, degree); });
}

void square_counts(uint32_t* a, int32_t degree) {
  with_kernels([&](const Kernels& k) { k.square_counts(a, degree); });
}

void multiply_by_edges(uint32_t* a, const uint32_t* b, int32_t degree) {
  with_kernels([&](const Kernels& k) { k.multiply_by_edges(a, b, degree); });
}

uint32_t top_coefficient(const uint32_t* a, const uint32_t* b, int32_t degree) {
  return with_kernels(
      [&](const Kernels& k) { return k.top_coefficient(a, b, degree); });
}

}  // namespace tovik
