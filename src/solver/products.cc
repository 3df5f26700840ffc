// The polynomial products of the count: eight-lane kernels built for the
// baseline and, on x86, for AVX2 (five entry points, and on AVX2 a square
// of the item counts of its own), and the choice between them at the first
// count.

#include "solver/products.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

// On x86 the products are built for AVX2 as well; see best_version() below.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define TOVIK_AVX2_PRODUCTS 1
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace tovik {
namespace {

// Eight 32-bit lanes, added and multiplied as one through the GCC and Clang
// vector extensions: one instruction each with AVX2, a few without. Rows
// are loaded into lanes and stored back with memcpy, since a set of lanes
// may start at any place of a row.
typedef uint32_t Lanes __attribute__((vector_size(32)));
constexpr int32_t kLanes = 8;

// The products below step through whole sets of lanes, so they read and
// write up to kLanes - 1 places past `degree`, and read up to kLanes - 1
// places before 0, which hold zeros. What lands past `degree` is never read
// back into a place up to `degree`: a term a[i] * b[j] always goes to
// out[i + j], so a place past `degree` can only feed places past `degree`.
// Both work in place, from the top down, so that the count needs no row
// beyond its two.
static_assert(kProductSlack >= kLanes - 1 && kProductMargin >= kLanes - 1);

[[gnu::always_inline]] inline Lanes load(const uint32_t* p) {
  Lanes v;
  memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::always_inline]] inline void store(uint32_t* p, Lanes v) {
  memcpy(p, &v, sizeof v);
}
// Copies v into every lane. Written as a shuffle of its first lane, since
// GCC builds a list of eight copies lane by lane, eight inserts where one
// broadcast does.
[[gnu::always_inline]] inline Lanes splat(uint32_t v) {
  const Lanes first = {v};
  return __builtin_shufflevector(first, first, 0, 0, 0, 0, 0, 0, 0, 0);
}

// Whether all lanes of v are zero: the halves folded onto each other
// twice, in 64-bit lanes, and one of them tested, where taking the lanes
// out one by one costs a step each.
[[gnu::always_inline]] inline bool lanes_are_zero(Lanes v) {
  typedef uint64_t Words __attribute__((vector_size(32)));
  Words w = reinterpret_cast<Words>(v);
  w |= __builtin_shufflevector(w, w, 2, 3, 0, 1);
  w |= __builtin_shufflevector(w, w, 1, 0, 3, 2);
  return w[0] == 0;
}

// How far the kernels unroll. The AVX2 version builds six sets of lanes of
// a square at once, and takes four sets of a product a round, so that the
// round's own steps are shared. The baseline keeps to two and one: on x86
// each of its 32-bit multiplications takes several instructions, and the
// wide form would triple the program's code for a version that a processor
// with AVX2 never runs. Which count of sets costs least depends on the
// compiler (bench/README.md gives the counts); two is never the worst.
inline constexpr int kWideSquareSets = 6;
inline constexpr int kWideRound = 4;
// The AVX2 square of the counts, whose 16-bit terms take more registers.
inline constexpr int kCountsSquareSets = 4;
inline constexpr int kNarrowSquareSets = 2;
inline constexpr int kNarrowRound = 1;

// Runs add_terms(j) for each set of lanes, j = 0, kLanes, ... up to
// `last`, kRound sets a round.
template <int kRound, typename AddTerms>
[[gnu::always_inline]] inline void each_set(size_t last, AddTerms add_terms) {
  constexpr size_t kStep = kLanes;
  size_t j = 0;
  for (; j + (kRound - 1) * kStep <= last; j += kRound * kStep) {
    for (size_t r = 0; r < kRound; ++r) add_terms(j + r * kStep);
  }
  for (; j <= last; j += kStep) add_terms(j);
}

// a = a * b. The rows of a are taken eight at a time, from the top down, so
// that each set of lanes of the result is loaded and stored once for eight
// terms. A block takes its coefficients out of a before it adds its terms,
// which land at its own places and above; the blocks below it have not
// been touched yet. Below 0, b holds zeros. The counts that this takes
// are dense, so a block of zeros gets no test of its own (the product by
// the edges, which are mostly zeros, has one).
// REQUIRES: a is not b.
template <int kRound>
[[gnu::always_inline]] inline void multiply_body(uint32_t* a, const uint32_t* b,
                                                 int32_t degree) {
  for (int32_t i = degree & ~(kLanes - 1); i >= 0; i -= kLanes) {
    const Lanes c = load(a + i);
    store(a + i, splat(0));
    const Lanes f0 = splat(c[0]), f1 = splat(c[1]), f2 = splat(c[2]);
    const Lanes f3 = splat(c[3]), f4 = splat(c[4]), f5 = splat(c[5]);
    const Lanes f6 = splat(c[6]), f7 = splat(c[7]);
    uint32_t* const out = a + i;
    const auto add_terms = [&](size_t j) {
      const uint32_t* const p = b + j;
      store(out + j, load(out + j) + f0 * load(p) + f1 * load(p - 1) +
                         f2 * load(p - 2) + f3 * load(p - 3) +
                         f4 * load(p - 4) + f5 * load(p - 5) +
                         f6 * load(p - 6) + f7 * load(p - 7));
    };
    each_set<kRound>(static_cast<size_t>(degree - i), add_terms);
  }
}

// a = the running sum of a * b, where a has few coefficients that are not
// zero, the edges of a polynomial made of runs of ones: each costs one pass
// over b, and a set of eight zeros one test. From the top down, as
// multiply_body() works, and the running sum eight lanes at a time: within
// the lanes by three shifted additions, then the total of all before them.
// REQUIRES: a is not b.
template <int kRound>
[[gnu::always_inline]] inline void multiply_by_edges_body(uint32_t* a,
                                                          const uint32_t* b,
                                                          int32_t degree) {
  for (int32_t i = degree & ~(kLanes - 1); i >= 0; i -= kLanes) {
    const Lanes c = load(a + i);
    if (lanes_are_zero(c)) continue;
    store(a + i, splat(0));
    // The places past `degree` may hold anything, and feed no place up to it.
    for (int32_t l = kLanes - 1; l >= 0; --l) {
      if (c[l] == 0 || i + l > degree) continue;
      const Lanes f = splat(c[l]);
      uint32_t* const out = a + i + l;
      const auto add_terms = [&](size_t j) {
        store(out + j, load(out + j) + f * load(b + j));
      };
      each_set<kRound>(static_cast<size_t>(degree - i - l), add_terms);
    }
  }
  const Lanes zero = splat(0);
  Lanes before = zero;
  for (int32_t k = 0; k <= degree; k += kLanes) {
    Lanes v = load(a + k);
    v += __builtin_shufflevector(zero, v, 7, 8, 9, 10, 11, 12, 13, 14);
    v += __builtin_shufflevector(zero, v, 6, 7, 8, 9, 10, 11, 12, 13);
    v += __builtin_shufflevector(zero, v, 4, 5, 6, 7, 8, 9, 10, 11);
    v += before;
    store(a + k, v);
    before = __builtin_shufflevector(v, v, 7, 7, 7, 7, 7, 7, 7, 7);
  }
}

// The coefficient of degree `degree` in a * b, eight terms at a time: b's
// lanes are taken in reverse. Past `degree`, a may hold anything, but its
// partners lie below 0 in b, which holds zeros there.
[[gnu::always_inline]] inline uint32_t top_coefficient_body(const uint32_t* a,
                                                            const uint32_t* b,
                                                            int32_t degree) {
  Lanes total = splat(0);
  for (int32_t i = 0; i <= degree; i += kLanes) {
    const Lanes partners = load(b + degree - i - (kLanes - 1));
    total += load(a + i) * __builtin_shufflevector(partners, partners, 7, 6, 5,
                                                   4, 3, 2, 1, 0);
  }
  return total[0] + total[1] + total[2] + total[3] + total[4] + total[5] +
         total[6] + total[7];
}

// The middle terms of a square's set of lanes at k, as they enter the
// result: with `middle` at a + k / 2, lane l takes middle[d] * middle[l - d]
// twice when l > 2d, as a pair, and once when l = 2d, as the square of
// the middle coefficient. The weights do it in one multiplication, where
// masks took two ands and two additions.
[[gnu::always_inline]] inline Lanes middle_terms(const uint32_t* middle) {
  static constexpr Lanes kWeights[4] = {{1, 2, 2, 2, 2, 2, 2, 2},
                                        {0, 0, 1, 2, 2, 2, 2, 2},
                                        {0, 0, 0, 0, 1, 2, 2, 2},
                                        {0, 0, 0, 0, 0, 0, 1, 2}};
  Lanes total = splat(0);
  for (int32_t d = 0; d < 4; ++d) {
    total += splat(middle[d]) * kWeights[d] * load(middle - d);
  }
  return total;
}

// The sets of lanes of a square at lo, lo + kLanes, ... (kSets of them),
// built in registers and then stored. Lane l of the set at k takes each
// pair a[i] * a[k + l - i] with i < k + l - i once and doubles it, and adds
// the square of the middle coefficient when k + l is even. With k even,
// every lane takes the pairs of i below k / 2 in full, and the next four
// go through middle_terms().
//
// The sets share the coefficients a[i] of their pairs: each is loaded into
// lanes once for all of them. Each set's pairs go four further than those
// of the set below it, and those four are the middle of the set below.
// The set at k needs only a[0..k + kLanes - 1], and every set is stored
// after all of them are built, so a square can work in place from the top
// down. Everything past the pairs below the middle lies at a fixed
// distance from the lowest set's middle, so it is reached from there.
// REQUIRES: lo is a multiple of kLanes.
template <int kSets>
[[gnu::always_inline]] inline void square_sets(uint32_t* a, int32_t lo) {
  static_assert(kLanes == 8, "the middle takes four coefficients");
  // The middle of the set at lo: a multiple of 4, as lo is one of 8. The
  // partners of a[i] in that set start at a + lo - i, which is middle at
  // the middle.
  const uint32_t* const middle = a + lo / 2;
  Lanes pairs[kSets];
  for (int s = 0; s < kSets; ++s) pairs[s] = splat(0);
  const uint32_t* partners = a + lo;
  const auto add_four = [&](const uint32_t* c, const uint32_t* j) {
    const Lanes c0 = splat(c[0]), c1 = splat(c[1]);
    const Lanes c2 = splat(c[2]), c3 = splat(c[3]);
    for (ptrdiff_t s = 0; s < kSets; ++s) {
      const uint32_t* const js = j + kLanes * s;
      pairs[s] += c0 * load(js) + c1 * load(js - 1) + c2 * load(js - 2) +
                  c3 * load(js - 3);
    }
  };
  // Eight coefficients a step, and four to end with when the middle is an
  // odd number of fours.
  const uint32_t* c = a;
  for (; c + 8 <= middle; c += 8, partners -= 8) {
    add_four(c, partners);
    add_four(c + 4, partners - 4);
  }
  if (c < middle) add_four(c, partners);
    // The four coefficients after the middle of the set at lo + kLanes * m
    // are its middle, and full pairs for every set above it.
#pragma GCC unroll 8
  for (ptrdiff_t m = 0; m < kSets; ++m) {
    const uint32_t* const c = middle + 4 * m;
#pragma GCC unroll 8
    for (ptrdiff_t s = m + 1; s < kSets; ++s) {
      const uint32_t* const j = middle + kLanes * s - 4 * m;
      for (int d = 0; d < 4; ++d) pairs[s] += splat(c[d]) * load(j - d);
    }
    pairs[m] += pairs[m] + middle_terms(c);
  }
  for (ptrdiff_t s = kSets - 1; s >= 0; --s) {
    store(a + lo + kLanes * s, pairs[s]);
  }
}

// a = a * a, from the top down, kSquareSets sets of lanes at a time while
// they last, and then one at a time.
template <int kSquareSets>
[[gnu::always_inline]] inline void square_body(uint32_t* a, int32_t degree) {
  constexpr int32_t kSpan = kLanes * (kSquareSets - 1);
  int32_t top = degree & ~(kLanes - 1);  // the highest set not yet built
  for (; top >= kSpan; top -= kLanes * kSquareSets) {
    square_sets<kSquareSets>(a, top - kSpan);
  }
  for (; top >= 0; top -= kLanes) square_sets<1>(a, top);
}

// The products are nearly all of the count's work, and their inner loops
// vectorise. With AVX2 a processor multiplies eight 32-bit lanes at once,
// where the x86 baseline has no 32-bit vector multiply at all, so on x86
// each entry point is compiled twice from the bodies above and the count
// asks the processor, once, which to run. That earns its place: the
// baseline takes several times the instructions of AVX2 on the largest
// input and on the grid's worst (bench/README.md gives the counts, with
// the command that takes them). The choice is a plain flag, tested at
// each product: it needs nothing from the loader, so it works in a static
// binary on any C library, and unlike a table of pointers it adds nothing
// to the data, which the state of a run fills to one page.

#ifdef TOVIK_AVX2_PRODUCTS
[[gnu::target("avx2")]] void multiply_avx2(uint32_t* a, const uint32_t* b,
                                           int32_t degree) {
  multiply_body<kWideRound>(a, b, degree);
}
[[gnu::target("avx2")]] void square_avx2(uint32_t* a, int32_t degree) {
  square_body<kWideSquareSets>(a, degree);
}
[[gnu::target("avx2")]] void multiply_by_edges_avx2(uint32_t* a,
                                                    const uint32_t* b,
                                                    int32_t degree) {
  multiply_by_edges_body<kWideRound>(a, b, degree);
}
[[gnu::target("avx2")]] uint32_t top_coefficient_avx2(const uint32_t* a,
                                                      const uint32_t* b,
                                                      int32_t degree) {
  return top_coefficient_body(a, b, degree);
}

// The first square, of the item counts, with 16-bit products: AVX2 has a
// multiplication of sixteen 16-bit lanes that adds each pair of products
// into a 32-bit lane (vpmaddwd), so that one instruction takes two terms
// for each of eight lanes, where a 32-bit one takes one. Counts below 2^14
// keep each product, each pair's sum and each doubled count exact.
typedef uint16_t Halves __attribute__((vector_size(32)));

// load(), store() and splat() for the functions compiled for AVX2 alone:
// those pass their lanes in AVX registers, which Clang will not pass to a
// function compiled for the baseline.
[[gnu::target("avx2"), gnu::always_inline]] inline Lanes load_avx2(
    const uint32_t* p) {
  Lanes v;
  memcpy(&v, p, sizeof v);
  return v;
}
[[gnu::target("avx2"), gnu::always_inline]] inline void store_avx2(uint32_t* p,
                                                                   Lanes v) {
  memcpy(p, &v, sizeof v);
}
[[gnu::target("avx2"), gnu::always_inline]] inline Lanes splat_avx2(
    uint32_t v) {
  const Lanes first = {v};
  return __builtin_shufflevector(first, first, 0, 0, 0, 0, 0, 0, 0, 0);
}

// The row is first paired: place j holds a[j] in its low half and a[j - 1]
// in its high one. The partners of a[i] and a[i + 1] for the lanes at n
// are then pairs[n - i], read as one load.
//
// Gives (a[i], a[i + 1]) in every lane, from `pair` = pairs + i + 1, which
// holds them the other way round.
[[gnu::target("avx2"), gnu::always_inline]] inline Halves two_coefficients(
    const uint32_t* pair) {
  const Halves h = reinterpret_cast<Halves>(splat_avx2(*pair));
  return __builtin_shufflevector(h, h, 1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13,
                                 12, 15, 14);
}

// Lane l: x's low half times y's low half plus the high halves' product.
[[gnu::target("avx2"), gnu::always_inline]] inline Lanes two_terms(Halves x,
                                                                   Halves y) {
  return reinterpret_cast<Lanes>(_mm256_madd_epi16(
      reinterpret_cast<__m256i>(x), reinterpret_cast<__m256i>(y)));
}

// The pairs of (a[i], a[i + 1]) and (a[i + 2], a[i + 3]) with their
// partners for the lanes at `partners` + i, which is pairs + n.
[[gnu::target("avx2"), gnu::always_inline]] inline Lanes four_terms(
    Halves low, Halves high, const uint32_t* partners) {
  return two_terms(low, reinterpret_cast<Halves>(load_avx2(partners))) +
         two_terms(high, reinterpret_cast<Halves>(load_avx2(partners - 2)));
}

// middle_terms() for the paired row, two coefficients a step: the weights
// of d and d + 1 go into the partners' halves.
[[gnu::target("avx2"), gnu::always_inline]] inline Lanes paired_middle_terms(
    Halves low, Halves high, const uint32_t* middle) {
  static constexpr Halves kLowWeights = {1, 0, 2, 0, 2, 1, 2, 2,
                                         2, 2, 2, 2, 2, 2, 2, 2};
  static constexpr Halves kHighWeights = {0, 0, 0, 0, 0, 0, 0, 0,
                                          1, 0, 2, 0, 2, 1, 2, 2};
  return two_terms(low,
                   reinterpret_cast<Halves>(load_avx2(middle)) * kLowWeights) +
         two_terms(high, reinterpret_cast<Halves>(load_avx2(middle - 2)) *
                             kHighWeights);
}

// Adds the pairs of the coefficients at c..c + 3 to each set's, whose
// partners start at j for the lowest set.
template <int kSets>
[[gnu::target("avx2"), gnu::always_inline]] inline void add_paired_four(
    Lanes* pairs, const uint32_t* c, const uint32_t* j) {
  const Halves low = two_coefficients(c + 1);
  const Halves high = two_coefficients(c + 3);
  for (ptrdiff_t s = 0; s < kSets; ++s) {
    pairs[s] += four_terms(low, high, j + kLanes * s);
  }
}

// square_sets() over the paired row.
template <int kSets>
[[gnu::target("avx2"), gnu::always_inline]] inline void square_counts_sets(
    uint32_t* pairs_row, int32_t lo) {
  const uint32_t* const middle = pairs_row + lo / 2;
  Lanes pairs[kSets];
  for (int s = 0; s < kSets; ++s) pairs[s] = splat_avx2(0);
  const uint32_t* partners = pairs_row + lo;
  const uint32_t* c = pairs_row;
  for (; c + 8 <= middle; c += 8, partners -= 8) {
    add_paired_four<kSets>(pairs, c, partners);
    add_paired_four<kSets>(pairs, c + 4, partners - 4);
  }
  if (c < middle) add_paired_four<kSets>(pairs, c, partners);
#pragma GCC unroll 8
  for (ptrdiff_t m = 0; m < kSets; ++m) {
    const uint32_t* const c = middle + 4 * m;
    const Halves low = two_coefficients(c + 1);
    const Halves high = two_coefficients(c + 3);
#pragma GCC unroll 8
    for (ptrdiff_t s = m + 1; s < kSets; ++s) {
      pairs[s] += four_terms(low, high, middle + kLanes * s - 4 * m);
    }
    pairs[m] += pairs[m] + paired_middle_terms(low, high, c);
  }
  for (ptrdiff_t s = kSets - 1; s >= 0; --s) {
    store_avx2(pairs_row + lo + kLanes * s, pairs[s]);
  }
}

// a = a * a for counts below 2^14, in place, as square_body() works.
[[gnu::target("avx2")]] void square_counts_avx2(uint32_t* a, int32_t degree) {
  // Pairing from the top down leaves each place below as it was until its
  // own set is paired. The places below 0 hold zeros, and stay so. The
  // places past `degree` may hold anything: cut to 16 bits, they cannot
  // reach the count below them in the high half.
  for (int32_t j = degree & ~(kLanes - 1); j >= 0; j -= kLanes) {
    store_avx2(a + j, (load_avx2(a + j) & splat_avx2(0xFFFF)) |
                          load_avx2(a + j - 1) << 16);
  }
  // The groups as square_body() takes them; its builder is not one that a
  // function compiled for AVX2 alone may take.
  constexpr int32_t kSpan = kLanes * (kCountsSquareSets - 1);
  int32_t top = degree & ~(kLanes - 1);
  for (; top >= kSpan; top -= kLanes * kCountsSquareSets) {
    square_counts_sets<kCountsSquareSets>(a, top - kSpan);
  }
  for (; top >= 0; top -= kLanes) square_counts_sets<1>(a, top);
}
#endif

#ifdef TOVIK_AVX2_PRODUCTS
// Asks the processor what avx2_usable() decides from, directly through the
// compiler's <cpuid.h>, and only on the first count:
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

// The version the products run: chosen at the first product, unless a
// test chose.
enum class Version : uint8_t { kUnchosen, kBaseline, kAvx2 };
Version g_version = Version::kUnchosen;

// The fastest version that this processor runs.
Version best_version() {
#ifdef TOVIK_AVX2_PRODUCTS
  if (processor_runs_avx2()) return Version::kAvx2;
#endif
  return Version::kBaseline;
}

[[maybe_unused]] bool runs_avx2() {
  if (g_version == Version::kUnchosen) g_version = best_version();
  return g_version == Version::kAvx2;
}

}  // namespace

void multiply(uint32_t* a, const uint32_t* b, int32_t degree) {
#ifdef TOVIK_AVX2_PRODUCTS
  if (runs_avx2()) return multiply_avx2(a, b, degree);
#endif
  multiply_body<kNarrowRound>(a, b, degree);
}

void square(uint32_t* a, int32_t degree) {
#ifdef TOVIK_AVX2_PRODUCTS
  if (runs_avx2()) return square_avx2(a, degree);
#endif
  square_body<kNarrowSquareSets>(a, degree);
}

void square_counts(uint32_t* a, int32_t degree) {
#ifdef TOVIK_AVX2_PRODUCTS
  if (runs_avx2()) return square_counts_avx2(a, degree);
#endif
  square(a, degree);
}

void multiply_by_edges(uint32_t* a, const uint32_t* b, int32_t degree) {
#ifdef TOVIK_AVX2_PRODUCTS
  if (runs_avx2()) return multiply_by_edges_avx2(a, b, degree);
#endif
  multiply_by_edges_body<kNarrowRound>(a, b, degree);
}

uint32_t top_coefficient(const uint32_t* a, const uint32_t* b, int32_t degree) {
#ifdef TOVIK_AVX2_PRODUCTS
  if (runs_avx2()) return top_coefficient_avx2(a, b, degree);
#endif
  return top_coefficient_body(a, b, degree);
}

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

void use_products(Products set) {
  g_version = set == Products::kBaseline ? Version::kBaseline : best_version();
}

}  // namespace tovik
