#include "solver/solver.h"

#include <string.h>

// On x86 the polynomial products are built for AVX2 as well; see
// ProductSet below.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define TOVIK_AVX2_PRODUCTS 1
#include <cpuid.h>
#endif

namespace tovik {
namespace {

// Reads one number and stops the program at `place` if that failed.
int32_t read_checked(TextFile& in, Place place) {
  const int32_t value = read_line_number(in);
  check(place);
  return value;
}

// The polynomials below hold one coefficient per sum, 0..degree, and wrap
// modulo 2^32 like every count; products are cut off above `degree`.

// Sets a[0..degree] to 0.
void clear(uint32_t* a, int32_t degree) {
  for (int32_t k = 0; k <= degree; ++k) a[k] = 0;
}

// Eight 32-bit lanes, added and multiplied as one through the GCC and Clang
// vector extensions: one instruction each with AVX2, a few without. Rows
// are loaded into lanes and stored back with memcpy, since a set of lanes
// may start at any place of a row.
typedef uint32_t Lanes __attribute__((vector_size(32)));
constexpr int32_t kLanes = 8;

// The products below step through whole sets of lanes, so they read and
// write up to kLanes - 1 places past `degree`, and read up to three places
// before 0, which hold zeros. What lands past `degree` is never read
// back into a place up to `degree`: a term a[i] * b[j] always goes to
// out[i + j], so a place past `degree` can only feed places past `degree`.
// Both work in place, from the top down, so that the count needs no row
// beyond its two.
static_assert(kRowSlack >= kLanes - 1 && kRowMargin >= 3);

// GCC and Clang warn that a function giving a 32-byte vector by value has
// another ABI with AVX2 than without. These helpers are always inlined, so
// no call to them ever crosses from one to the other.
#pragma GCC diagnostic ignored "-Wpsabi"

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

// a = a * b. The rows of a are taken four at a time, from the top down, so
// that each set of lanes of the result is loaded and stored once for four
// terms; a block of four zero coefficients of a costs nothing. A block
// takes its four coefficients out of a before it adds its terms, which land
// at its own places and above; the blocks below it have not been touched
// yet. Below 0, b holds zeros.
// REQUIRES: a is not b.
[[gnu::always_inline]] inline void multiply_body(uint32_t* a, const uint32_t* b,
                                                 int32_t degree) {
  for (int32_t i = degree & ~3; i >= 0; i -= 4) {
    const uint32_t c0 = a[i], c1 = a[i + 1], c2 = a[i + 2], c3 = a[i + 3];
    if ((c0 | c1 | c2 | c3) == 0) continue;
    a[i] = a[i + 1] = a[i + 2] = a[i + 3] = 0;
    const Lanes f0 = splat(c0), f1 = splat(c1);
    const Lanes f2 = splat(c2), f3 = splat(c3);
    for (int32_t j = 0; i + j <= degree; j += kLanes) {
      store(a + i + j, load(a + i + j) + f0 * load(b + j) +
                           f1 * load(b + j - 1) + f2 * load(b + j - 2) +
                           f3 * load(b + j - 3));
    }
  }
}

// a = a * a, one set of lanes of the result at a time, from the top down:
// the set at k needs only a[0..k + kLanes - 1], none of which has been
// replaced yet. Lane l takes each pair a[i] * a[k + l - i] with
// i < k + l - i once and doubles it, and adds the square of the middle
// coefficient when k + l is even. With k even, every lane takes the pairs of
// i below k / 2 in full; of the next four, lane l takes the pair of
// i = k / 2 + d when l > 2d, and the square when l = 2d.
[[gnu::always_inline]] inline void square_body(uint32_t* a, int32_t degree) {
  static_assert(kLanes == 8, "the middle takes four coefficients");
  const Lanes lane = {0, 1, 2, 3, 4, 5, 6, 7};
  for (int32_t k = degree & ~(kLanes - 1); k >= 0; k -= kLanes) {
    const int32_t half = k / 2;  // a multiple of 4, as k is one of 8
    Lanes pairs = splat(0);
    for (int32_t i = 0; i < half; i += 4) {
      const uint32_t* const j = a + (k - i);  // the partner of a[i]
      pairs += splat(a[i]) * load(j) + splat(a[i + 1]) * load(j - 1) +
               splat(a[i + 2]) * load(j - 2) + splat(a[i + 3]) * load(j - 3);
    }
    Lanes middle = splat(0);
    for (uint32_t d = 0; d < 4; ++d) {
      const Lanes terms = splat(a[half + d]) * load(a + k - half - d);
      pairs += terms & reinterpret_cast<Lanes>(lane > splat(2 * d));
      middle += terms & reinterpret_cast<Lanes>(lane == splat(2 * d));
    }
    store(a + k, pairs + pairs + middle);
  }
}

// The two products are nearly all of the count's work, and their inner
// loops vectorise. With AVX2 a processor multiplies eight 32-bit lanes at
// once, where the x86 baseline has no 32-bit vector multiply at all, so on
// x86 each product is compiled twice from the one body above and the count
// asks the processor, once, which to run. The choice is a plain pointer: it
// needs nothing from the loader, so it works in a static binary on any C
// library.
struct ProductSet {
  void (*multiply)(uint32_t* a, const uint32_t* b, int32_t degree);
  void (*square)(uint32_t* a, int32_t degree);
};

void multiply_baseline(uint32_t* a, const uint32_t* b, int32_t degree) {
  multiply_body(a, b, degree);
}
void square_baseline(uint32_t* a, int32_t degree) { square_body(a, degree); }
constexpr ProductSet kBaselineProducts = {multiply_baseline, square_baseline};

#ifdef TOVIK_AVX2_PRODUCTS
[[gnu::target("avx2")]] void multiply_avx2(uint32_t* a, const uint32_t* b,
                                           int32_t degree) {
  multiply_body(a, b, degree);
}
[[gnu::target("avx2")]] void square_avx2(uint32_t* a, int32_t degree) {
  square_body(a, degree);
}
constexpr ProductSet kAvx2Products = {multiply_avx2, square_avx2};
#endif

#ifdef TOVIK_AVX2_PRODUCTS
// Whether this processor, and the system on it, run AVX2: the processor
// says so in CPUID leaf 7, and the system saves the 256-bit registers
// (OSXSAVE, AVX, and the SSE and AVX state bits of XCR0). This asks the
// processor directly, through the compiler's <cpuid.h>, and only on the
// first count: __builtin_cpu_supports() brings in a start-up routine that
// runs a dozen CPUID instructions in every process, and in a virtual
// machine each one traps to the host.
//
// The XCR0 read must stay behind the OSXSAVE test: on a processor whose
// system has not enabled XSAVE, xgetbv is an illegal instruction. A plain
// asm with a constant input reads to the compiler as a pure computation,
// which it may hoist above the test, so the asm is volatile, and the whole
// check stays a function of its own that runs where it is called.
[[gnu::noinline]] bool processor_runs_avx2() {
  // Every i686 or later has CPUID and its leaf 1, and every processor with
  // AVX has leaf 7, so leaf 1 answers first and nothing asks for the
  // highest leaf.
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid(1, eax, ebx, ecx, edx);
  if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) return false;
  unsigned xcr0 = 0, xcr0_high = 0;
  __asm__ volatile("xgetbv" : "=a"(xcr0), "=d"(xcr0_high) : "c"(0));
  constexpr unsigned kSseAndAvxState = 0x6;
  if ((xcr0 & kSseAndAvxState) != kSseAndAvxState) return false;
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  return (ebx & bit_AVX2) != 0;
}
#endif

// The fastest set that this processor runs.
const ProductSet* best_products() {
  const ProductSet* best = &kBaselineProducts;
#ifdef TOVIK_AVX2_PRODUCTS
  if (processor_runs_avx2()) best = &kAvx2Products;
#endif
  return best;
}

// The set the count uses; chosen at the first count unless a test chose.
const ProductSet* g_products = nullptr;

const ProductSet& products() {
  if (g_products == nullptr) g_products = best_products();
  return *g_products;
}

// The coefficient of degree `degree` in a * b.
uint32_t top_coefficient(const uint32_t* a, const uint32_t* b, int32_t degree) {
  uint32_t total = 0;
  for (int32_t i = 0; i <= degree; ++i) total += a[i] * b[degree - i];
  return total;
}

// Whether the last pick may land on a remaining sum of `rest`.
// REQUIRES: rest >= 0, as every sum count_ways is asked for.
bool last_pick_fits(SolverState& s, int32_t rest) {
  return rest <= s.cap && mark_of(s, rest) != kAbsent;
}

}  // namespace

void use_products(Products set) {
  g_products =
      set == Products::kBaseline ? &kBaselineProducts : best_products();
}

int32_t divide(int32_t a, int32_t b, Place place) {
  if (b == 0) fatal_stop(kErrorDivisionByZero, place);
  if (b == -1) return wrap_sub(0, a);
  return a / b;
}

void clear_marks(SolverState& s) {
  for (int32_t v = -1; v <= kLastUnmarkedValue; ++v) mark_of(s, v) = kAbsent;
}

void add_item(SolverState& s, int32_t value) {
  assert(value >= 0 && value <= kMaxValue);
  if (value <= s.target) {
    mark_of(s, value) = static_cast<int16_t>(value);
    if (value > s.cap) s.cap = value;
  }
  ++memo_row(s, 0)[value <= kMaxSum ? value : kItemsAboveMaxSum];
}

void read_problem(SolverState& s, TextFile& in) {
  s.pick_count = read_checked(in, kPlaceReadPickCount);
  s.target = read_checked(in, kPlaceReadTarget);
  s.item_count = read_checked(in, kPlaceReadItemCount);
  if (s.pick_count < 0 || s.pick_count > kMaxPicks || s.item_count < 0 ||
      s.item_count > kMaxItems || s.target < 0) {
    fatal_stop(kErrorOutOfLimits, kPlaceProblemLimits);
  }

  clear_marks(s);
  for (int32_t i = 1; i <= s.item_count; ++i) {
    const int32_t t = read_checked(in, kPlaceReadItem);
    if (t < 0 || t > kMaxValue) fatal_stop(kErrorOutOfLimits, kPlaceItemLimits);
    add_item(s, t);
  }
}

void reflect_target(SolverState& s) {
  const int32_t half = divide(s.pick_count, 2, kPlaceHalfPicks);
  const int32_t quotient = divide(s.target, s.cap, kPlaceTargetByCap);
  if (quotient > half) {
    const int32_t product = wrap_mul(s.cap, s.pick_count);
    if (product >= s.target) s.target = wrap_sub(product, s.target);
  }
  // Before a reflection the target is never below the cap, so this only acts
  // on a mirrored target. The items above the new cap stop being usable.
  if (s.target < s.cap) s.cap = s.target;
}

int32_t find_answer(SolverState& s) {
  if (wrap_mul(s.cap, s.pick_count) < s.target) return 0;
  if (s.target > kMaxSum) fatal_stop(kErrorOutOfLimits, kPlaceSumLimit);
  return count_ways(s, s.pick_count, s.target);
}

// The count as a polynomial power. Let C(x) have, at each degree v, the
// number of usable items of value v, and let L(x) have 1 at each remaining
// sum that the last pick may take. Every pick but the last adds an item's
// value to the sum, so the count for (picks, sum) is the coefficient of
// x^sum in C^(picks - 1) * L: the item-by-item recursion with equal values
// grouped and all the sums of one pick count taken at once. The power comes
// from repeated squaring, and the counts are multiplied by each square that
// the binary form of picks - 1 calls for. 25 picks cost four squarings of
// polynomials cut off at `sum`, where the recursion visits every item for
// every pair of picks and sum.
//
// L is made of a few runs of ones, so the first product, by L, is taken
// through its edges E = L * (1 - x), which are nonzero only where a run
// starts or ends: L * B is the running sum of E * B, and multiply() skips
// the zero coefficients of E.
//
// The rows of `memo`: the items row becomes C and then holds C^(2^k); the
// counts row holds the edges of L, then C^m * L, which is the count for
// m + 1 picks at every sum. Both products work in place.
int32_t count_ways(SolverState& s, int32_t picks, int32_t sum) {
  if (picks == 1) return last_pick_fits(s, sum) ? 1 : 0;

  uint32_t* const base = memo_row(s, 0);
  uint32_t* const counts = memo_row(s, 1);
  // The places below 0 must hold zeros. The items above the cap are not
  // usable; those above `sum` lie past the end of C and never count.
  for (uint32_t* row : s.memo) clear(row, kRowMargin - 1);
  for (int32_t v = s.cap + 1; v <= sum; ++v) base[v] = 0;
  bool fits_before = false;
  for (int32_t rest = 0; rest <= sum; ++rest) {
    const bool fits = last_pick_fits(s, rest);
    counts[rest] =
        static_cast<uint32_t>(fits) - static_cast<uint32_t>(fits_before);
    fits_before = fits;
  }

  // The lowest bit of the power brings in L.
  auto power = static_cast<uint32_t>(picks - 1);
  while ((power & 1) == 0) {
    power >>= 1;
    products().square(base, sum);
  }
  products().multiply(counts, base, sum);
  for (int32_t k = 1; k <= sum; ++k) counts[k] += counts[k - 1];

  // Each higher bit multiplies the counts by its square; of the last product
  // only the coefficient at `sum` is needed.
  for (;;) {
    power >>= 1;
    if (power == 0) return static_cast<int32_t>(counts[sum]);
    products().square(base, sum);
    if ((power & 1) != 0) {
      if (power == 1) {
        return static_cast<int32_t>(top_coefficient(counts, base, sum));
      }
      products().multiply(counts, base, sum);
    }
  }
}

int run() {
  // Static, so that the tables live outside the stack. Each run starts from
  // zero and with no error pending, also when one process runs it again.
  static SolverState state;
  static TextFile in;
  static TextFile out;
  state = {};
  in = {};
  out = {};
  clear_pending_error();

  prepare_process();
  open_files(in, out);
  read_problem(state, in);
  reflect_target(state);
  state.answer = find_answer(state);
  write_result_line(out, state.answer);
  check(kPlaceWriteAnswer);
  close_files(in, out);
  return 0;
}

}  // namespace tovik
