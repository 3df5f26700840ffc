// The polynomial products of the count: the kernels of products_kernels.inc
// built once per version of solver/product_versions.def (the baseline and,
// on x86, AVX2), and the choice between them at the first product.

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
#ifdef __aarch64__
#include <arm_neon.h>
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
// Every aarch64 processor has NEON, so there the baseline is NEON's and
// nothing is asked.
//
// How far each version's kernels unroll is its own, measured on the
// largest input (bench/README.md has the tables):
// - AVX2 takes vectors of 32 bytes, one register: it builds six sets of
//   lanes of a square at once, two steps of their pairs a round, takes
//   four sets of a product a round, so that the rounds' own steps are
//   shared, and squares the counts with its 16-bit multiply-add.
// - The x86 baseline takes the same vectors, two registers of SSE2 on
//   x86-64 and scalar code on i686, whose baseline has no SSE2, and keeps
//   to two sets, one step and one set a round: each of its 32-bit
//   multiplications takes several instructions, and more save it little
//   for much more of the program's code, for a version that a processor
//   with AVX2 never runs.
// - aarch64's baseline takes NEON's own 16 bytes, where 32 would be split
//   in two through memory, and with 32 registers builds eight sets of a
//   square at once, two steps a round. Its multiply-accumulate takes a
//   lane of a register as the factor, so each term is one instruction and
//   a load, and one LD1 loads four registers: the partners come four sets
//   a load, in the square and in a product's rounds of four.
//   NEON's 16-bit multiplies widen into two registers and add in a third
//   step, where a 32-bit one takes one, so the counts square as words.
// - Elsewhere the baseline is the same text, over the target's own
//   vectors of 32 bytes.

namespace baseline {
#ifdef __aarch64__
typedef uint32_t Lanes __attribute__((vector_size(16)));
constexpr int kSquareSets = 8;
constexpr int kSquareSteps = 2;
constexpr int kRound = 4;
constexpr int kLoadSets = 4;
[[gnu::always_inline]] inline void load_together(const uint32_t* p,
                                                 Lanes* sets) {
  const uint32x4x4_t four = vld1q_u32_x4(p);
  sets[0] = reinterpret_cast<Lanes>(four.val[0]);
  sets[1] = reinterpret_cast<Lanes>(four.val[1]);
  sets[2] = reinterpret_cast<Lanes>(four.val[2]);
  sets[3] = reinterpret_cast<Lanes>(four.val[3]);
}
#else
typedef uint32_t Lanes __attribute__((vector_size(32)));
constexpr int kSquareSets = 2;
constexpr int kSquareSteps = 1;
constexpr int kRound = 1;
constexpr int kLoadSets = 1;
#endif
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
constexpr int kSquareSteps = 2;
constexpr int kRound = 4;
constexpr int kLoadSets = 1;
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
// chose: one byte, with a value of its own for "not chosen yet", tested at
// each product. It needs nothing from the loader, so it works in a static
// binary on any C library, and unlike a pointer to the chosen kernels it
// puts no table of pointers in writable data, only this byte of .bss. The
// lists of kernels are constants, which each call folds into a direct call.
enum class Choice : uint8_t {
  kNotYet,  // zero, so that the byte lies in .bss
#define TOVIK_PRODUCT_VERSION(enumerator, space, name, runs) enumerator,
#include "solver/product_versions.def"
#undef TOVIK_PRODUCT_VERSION
};
Choice g_choice = Choice::kNotYet;

void choose(ProductVersion version) {
  g_choice = static_cast<Choice>(static_cast<uint8_t>(version) + 1);
}
#define TOVIK_PRODUCT_VERSION(enumerator, space, name, runs) \
  static_assert(static_cast<uint8_t>(Choice::enumerator) ==  \
                static_cast<uint8_t>(ProductVersion::enumerator) + 1);
#include "solver/product_versions.def"
#undef TOVIK_PRODUCT_VERSION

// Runs `call` on the kernels of the chosen version: a test of the choice
// for each row of the list, the baseline's last, which stands.
template <typename Call>
[[gnu::always_inline]] inline auto with_kernels(Call call) {
  if (g_choice == Choice::kNotYet) choose(best_version());
#define TOVIK_PRODUCT_VERSION(enumerator, space, name, runs) \
  if (Choice::enumerator == Choice::kBaseline ||             \
      g_choice == Choice::enumerator) {                      \
    return call(space::kKernels);                            \
  }
#include "solver/product_versions.def"
#undef TOVIK_PRODUCT_VERSION
}

}  // namespace

ProductVersion best_version() {
  const Processor processor = read_processor();
#define TOVIK_PRODUCT_VERSION(enumerator, space, name, runs) \
  if (runs(processor)) return ProductVersion::enumerator;
#include "solver/product_versions.def"
#undef TOVIK_PRODUCT_VERSION
  return ProductVersion::kBaseline;
}

void use_version_for_tests(ProductVersion version) { choose(version); }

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
