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

void swap_rows(uint32_t*& a, uint32_t*& b) {
  uint32_t* const t = a;
  a = b;
  b = t;
}

// Eight 32-bit lanes, added and multiplied as one through the GCC and Clang
// vector extensions: one instruction each with AVX2, a few without. Rows
// are loaded into lanes and stored back with memcpy, since a set of lanes
// may start at any place of a row.
typedef uint32_t Lanes __attribute__((vector_size(32)));
constexpr int32_t kLanes = 8;

// The products below step through whole sets of lanes, so they read and
// write up to kLanes - 1 places past `degree`, and read up to three places
// before 0, which hold zeros. What lands past `degree` is never read back
// into a place up to `degree`: a term a[i] * b[j] always goes to out[i + j],
// so a place past `degree` can only feed places past `degree`.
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
[[gnu::always_inline]] inline Lanes splat(uint32_t v) {
  return Lanes{v, v, v, v, v, v, v, v};
}

// out = a * b. The rows of a are taken four at a time, so that each set of
// lanes of out is loaded and stored once for four terms; a block of four
// zero coefficients of a costs nothing. Below 0, b holds zeros.
// REQUIRES: out is neither a nor b.
[[gnu::always_inline]] inline void multiply_body(const uint32_t* a,
                                                 const uint32_t* b,
                                                 uint32_t* out,
                                                 int32_t degree) {
  clear(out, degree);
  for (int32_t i = 0; i <= degree; i += 4) {
    if ((a[i] | a[i + 1] | a[i + 2] | a[i + 3]) == 0) continue;
    const Lanes f0 = splat(a[i]), f1 = splat(a[i + 1]);
    const Lanes f2 = splat(a[i + 2]), f3 = splat(a[i + 3]);
    for (int32_t j = 0; i + j <= degree; j += kLanes) {
      store(out + i + j, load(out + i + j) + f0 * load(b + j) +
                             f1 * load(b + j - 1) + f2 * load(b + j - 2) +
                             f3 * load(b + j - 3));
    }
  }
}

// out = a * a, each cross term a[i] * a[j] with i < j taken once and
// doubled, four rows i at a time as in multiply_body. The few pairs inside
// a block of rows i..i+3 are added one by one at its corner, out[2i..2i+6].
// The block's first set of lanes, at 2i + 4, starts its partners at i + 1
// rather than i + 4, and so takes the pairs that land at 2i + 4..2i + 6
// twice over; the corner takes its share there off once instead of adding
// it. When the lanes never run, 2i + 4 is past `degree`, and what the
// corner leaves there does not matter.
// REQUIRES: out is not a.
[[gnu::always_inline]] inline void square_body(const uint32_t* a, uint32_t* out,
                                               int32_t degree) {
  clear(out, degree);
  for (int32_t i = 0; 2 * i <= degree; i += 4) {
    const uint32_t f0 = a[i], f1 = a[i + 1], f2 = a[i + 2], f3 = a[i + 3];
    if ((f0 | f1 | f2 | f3) == 0) continue;
    uint32_t* const corner = out + (i + i);  // where the block's pairs land
    corner[0] += f0 * f0;
    corner[1] += 2 * f0 * f1;
    corner[2] += f1 * f1 + 2 * f0 * f2;
    corner[3] += 2 * (f0 * f3 + f1 * f2);
    corner[4] -= f2 * f2 + 2 * f1 * f3;
    corner[5] -= 2 * f2 * f3;
    corner[6] -= f3 * f3;
    const Lanes t0 = splat(2 * f0), t1 = splat(2 * f1);
    const Lanes t2 = splat(2 * f2), t3 = splat(2 * f3);
    for (int32_t k = 2 * i + 4; k <= degree; k += kLanes) {
      const uint32_t* j = a + (k - i);  // the partner of row i at k
      store(out + k, load(out + k) + t0 * load(j) + t1 * load(j - 1) +
                         t2 * load(j - 2) + t3 * load(j - 3));
    }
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
  void (*multiply)(const uint32_t* a, const uint32_t* b, uint32_t* out,
                   int32_t degree);
  void (*square)(const uint32_t* a, uint32_t* out, int32_t degree);
};

void multiply_baseline(const uint32_t* a, const uint32_t* b, uint32_t* out,
                       int32_t degree) {
  multiply_body(a, b, out, degree);
}
void square_baseline(const uint32_t* a, uint32_t* out, int32_t degree) {
  square_body(a, out, degree);
}
constexpr ProductSet kBaselineProducts = {multiply_baseline, square_baseline};

#ifdef TOVIK_AVX2_PRODUCTS
[[gnu::target("avx2")]] void multiply_avx2(const uint32_t* a, const uint32_t* b,
                                           uint32_t* out, int32_t degree) {
  multiply_body(a, b, out, degree);
}
[[gnu::target("avx2")]] void square_avx2(const uint32_t* a, uint32_t* out,
                                         int32_t degree) {
  square_body(a, out, degree);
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
bool processor_runs_avx2() {
  // Every i686 or later has CPUID and its leaf 1, and every processor with
  // AVX has leaf 7, so leaf 1 answers first and nothing asks for the
  // highest leaf.
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __cpuid(1, eax, ebx, ecx, edx);
  if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) return false;
  unsigned xcr0 = 0, xcr0_high = 0;
  __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0_high) : "c"(0));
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

void read_problem(SolverState& s, TextFile& in) {
  s.pick_count = read_checked(in, kPlaceReadPickCount);
  s.target = read_checked(in, kPlaceReadTarget);
  s.item_count = read_checked(in, kPlaceReadItemCount);
  if (s.pick_count < 0 || s.pick_count > kMaxPicks || s.item_count < 0 ||
      s.item_count > kMaxItems || s.target < 0) {
    fatal_stop(kErrorOutOfLimits, kPlaceProblemLimits);
  }

  for (int32_t v = -1; v <= kLastUnmarkedValue; ++v) mark_of(s, v) = kAbsent;

  for (int32_t i = 1; i <= s.item_count; ++i) {
    const int32_t t = read_checked(in, kPlaceReadItem);
    if (t < 0 || t > kMaxValue) fatal_stop(kErrorOutOfLimits, kPlaceItemLimits);
    const auto value = static_cast<int16_t>(t);
    if (t <= s.target) mark_of(s, value) = value;
    item_slot(s, i) = value;
  }
}

void prepare_items(SolverState& s) {
  // The values lie in 0..kMaxValue, so counting each value and writing the
  // values back in order sorts the items in two passes.
  uint16_t* const held = s.held;
  for (int32_t value = 0; value <= kMaxValue; ++value) held[value] = 0;
  for (int32_t i = 1; i <= s.item_count; ++i) ++held[item_slot(s, i)];
  // The values are written back until every slot is full, which stops at
  // the largest value. Most values are held by a few items, so where the
  // table has room each value first goes into eight slots at once, one
  // vector store, and the next value writes over the copies it did not
  // need; what is left past the last item is never read.
  constexpr int32_t kCopies = 8;
  int32_t slot = 1;
  for (int32_t value = 0; value <= kMaxValue && slot <= s.item_count; ++value) {
    const auto v = static_cast<int16_t>(value);
    int32_t k = 0;
    if (slot + kCopies <= kMaxItems + 1) {
      for (; k < kCopies; ++k) s.items[slot + k] = v;
    }
    for (; k < held[value]; ++k) item_slot(s, slot + k) = v;
    slot += held[value];
  }
  // Slot 0 holds 0, which is never above a target of 0 or more.
  s.usable = s.item_count;
  while (item_slot(s, s.usable) > s.target) --s.usable;
  s.cap = item_slot(s, s.usable);
}

void reflect_target(SolverState& s) {
  const int32_t half = divide(s.pick_count, 2, kPlaceHalfPicks);
  const int32_t quotient = divide(s.target, s.cap, kPlaceTargetByCap);
  if (quotient > half) {
    const int32_t product = wrap_mul(s.cap, s.pick_count);
    if (product >= s.target) s.target = wrap_sub(product, s.target);
  }
  // Before a reflection the target is never below the cap, so this only acts
  // on a mirrored target.
  if (s.target < s.cap) {
    s.cap = s.target;
    while (item_slot(s, s.usable) > s.cap) --s.usable;
  }
}

int32_t find_answer(SolverState& s) {
  if (wrap_mul(s.cap, s.pick_count) < s.target) return 0;
  if (s.target > kMaxSum) fatal_stop(kErrorOutOfLimits, kPlaceSumLimit);
  return count_ways(s, s.pick_count, s.target);
}

// The count as a polynomial power. Let C(x) have, at each degree v, the
// number of usable slots holding v, and let L(x) have 1 at each remaining
// sum that the last pick may take. Every pick but the last adds a slot's
// value to the sum, so the count for (picks, sum) is the coefficient of
// x^sum in C^(picks - 1) * L: the slot-by-slot recursion with equal values
// grouped and all the sums of one pick count taken at once. The power comes
// from repeated squaring, and the counts are multiplied by each square that
// the binary form of picks - 1 calls for. 25 picks cost four squarings of
// polynomials cut off at `sum`, where the recursion visits every slot for
// every pair of picks and sum.
//
// L is made of a few runs of ones, so the first product, by L, is taken
// through its edges E = L * (1 - x), which are nonzero only where a run
// starts or ends: L * B is the running sum of E * B, and multiply() skips
// the zero coefficients of E.
//
// The rows of `memo`: the base row holds C^(2^k); the counts row holds the
// edges of L, then C^m * L, which is the count for m + 1 picks at every sum;
// the spare row takes each new product.
int32_t count_ways(SolverState& s, int32_t picks, int32_t sum) {
  if (picks == 1) return last_pick_fits(s, sum) ? 1 : 0;

  uint32_t* base = memo_row(s, 0);
  uint32_t* counts = memo_row(s, 1);
  uint32_t* spare = memo_row(s, 2);
  // The places below 0 must hold zeros, and prepare_items counted the items
  // in the rows.
  for (uint32_t* row : s.memo) clear(row, kRowMargin - 1);
  clear(base, sum);
  for (int32_t i = 1; i <= s.usable; ++i) {
    const int32_t value = item_slot(s, i);
    if (value <= sum) ++base[value];
  }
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
    products().square(base, spare, sum);
    swap_rows(base, spare);
  }
  products().multiply(counts, base, spare, sum);
  swap_rows(counts, spare);
  for (int32_t k = 1; k <= sum; ++k) counts[k] += counts[k - 1];

  // Each higher bit multiplies the counts by its square; of the last product
  // only the coefficient at `sum` is needed.
  for (;;) {
    power >>= 1;
    if (power == 0) return static_cast<int32_t>(counts[sum]);
    products().square(base, spare, sum);
    swap_rows(base, spare);
    if ((power & 1) != 0) {
      if (power == 1) {
        return static_cast<int32_t>(top_coefficient(counts, base, sum));
      }
      products().multiply(counts, base, spare, sum);
      swap_rows(counts, spare);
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
  prepare_items(state);
  reflect_target(state);
  state.answer = find_answer(state);
  write_result_line(out, state.answer);
  check(kPlaceWriteAnswer);
  close_files(in, out);
  return 0;
}

}  // namespace tovik
