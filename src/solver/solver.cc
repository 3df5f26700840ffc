// The counting solver: reading the problem into the state, the target
// reflection, the count as a polynomial power, and the driver of one run.

#include "solver/solver.h"

#include <assert.h>
#include <stdint.h>

#include "base/codes.h"
#include "base/places.h"
#include "solver/products.h"
#include "textio/stop.h"
#include "textio/text_file.h"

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

// Whether the last pick may land on a remaining sum of `rest`.
// REQUIRES: rest >= 0, as every sum count_ways is asked for.
bool last_pick_fits(SolverState& s, int32_t rest) {
  return rest <= s.cap && mark_of(s, rest) != kAbsent;
}

}  // namespace

int32_t divide(int32_t a, int32_t b, Place place) {
  if (b == 0) fatal_stop(kCodeDivisionByZero, place);
  if (b == -1) return wrap_sub(0, a);
  return a / b;
}

void clear_marks(SolverState& s) {
  for (int32_t v = -1; v <= kLastUnmarkedValue; ++v) mark_of(s, v) = kAbsent;
}

void add_item(SolverState& s, int32_t value) {
  assert(value >= 0 && value <= kMaxValue);
  if (value <= kMaxSum) {
    ++memo_row(s, 0)[value];
    return;
  }
  ++memo_row(s, 0)[kItemsAboveMaxSum];
  if (value <= s.target && value > s.cap) s.cap = value;
}

void settle_items(SolverState& s) {
  const uint32_t* const items = memo_row(s, 0);
  const int32_t top = s.target < kMaxSum ? s.target : kMaxSum;
  // Up to kLastUnmarkedValue the marks lie in order from that of 0, and
  // every one is still kAbsent, so a choice, which vectorises, does what a
  // branch would.
  const int32_t last_marked =
      top < kLastUnmarkedValue ? top : kLastUnmarkedValue;
  int16_t* const marks = &mark_of(s, 0);
  for (int32_t v = 0; v <= last_marked; ++v) {
    marks[v] = items[v] != 0 ? static_cast<int16_t>(v) : kAbsent;
  }
  // An item above kMaxSum that is usable is the cap already; otherwise the
  // cap is the largest value up to the target that an item has.
  if (s.cap != 0) return;
  for (int32_t v = top; v > 0; --v) {
    if (items[v] != 0) {
      s.cap = v;
      return;
    }
  }
}

void read_problem(SolverState& s, TextFile& in) {
  s.pick_count = read_checked(in, kPlaceReadPickCount);
  s.target = read_checked(in, kPlaceReadTarget);
  s.item_count = read_checked(in, kPlaceReadItemCount);
  if (s.pick_count < 0 || s.pick_count > kMaxPicks || s.item_count < 0 ||
      s.item_count > kMaxItems || s.target < 0) {
    fatal_stop(kCodeOutOfLimits, kPlaceProblemLimits);
  }

  clear_marks(s);
  // The items come a buffer of short lines of values up to kMaxSum at a
  // time, and one by one where a line is of another kind, holds a larger
  // value, or lies across two reads of the file. In a buffer the bound
  // leaves the limits' test nothing to do.
  const auto take = [&s](int32_t t) {
    if (t < 0 || t > kMaxValue) fatal_stop(kCodeOutOfLimits, kPlaceItemLimits);
    add_item(s, t);
  };
  for (int32_t left = s.item_count; left > 0;) {
    int32_t n = read_buffered_lines(in, left, kMaxSum, take);
    if (n == 0) {
      take(read_checked(in, kPlaceReadItem));
      n = 1;
    }
    left -= n;
  }
  settle_items(s);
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
  if (s.target > kMaxSum) fatal_stop(kCodeOutOfLimits, kPlaceSumLimit);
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
// starts or ends: L * B is the running sum of E * B, and
// multiply_by_edges() skips the zero coefficients of E.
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
  // Up to kLastUnmarkedValue the marks decide; above it every sum up to the
  // cap fits, so there the edges are at most a rise and a fall.
  const int32_t last_marked =
      sum < kLastUnmarkedValue ? sum : kLastUnmarkedValue;
  // Each edge is a difference of neighbours. Up to the cap the marks alone
  // decide, and lie in order from that of -1, which is kAbsent, so that
  // the loop over them vectorises; past the cap nothing fits.
  const int32_t last_fitting = last_marked < s.cap ? last_marked : s.cap;
  const int16_t* const marks = &mark_of(s, 0);
  for (int32_t rest = 0; rest <= last_fitting; ++rest) {
    counts[rest] = static_cast<uint32_t>(marks[rest] != kAbsent) -
                   static_cast<uint32_t>(marks[rest - 1] != kAbsent);
  }
  if (last_fitting < last_marked) {
    clear(counts + last_fitting + 1, last_marked - last_fitting - 1);
    counts[last_fitting + 1] =
        0u - static_cast<uint32_t>(marks[last_fitting] != kAbsent);
  }
  if (sum > kLastUnmarkedValue) {
    clear(counts + kLastUnmarkedValue + 1, sum - kLastUnmarkedValue - 1);
    const bool fits_above = last_pick_fits(s, kLastUnmarkedValue + 1);
    counts[kLastUnmarkedValue + 1] =
        static_cast<uint32_t>(fits_above) -
        static_cast<uint32_t>(last_pick_fits(s, kLastUnmarkedValue));
    if (fits_above && s.cap < sum) counts[s.cap + 1] = 0u - 1u;
  }

  // The first square is of C itself, whose coefficients are item counts.
  static_assert(kMaxItems < kMaxCount);
  bool squared = false;
  const auto square_base = [&] {
    (squared ? square : square_counts)(base, sum);
    squared = true;
  };

  // The lowest bit of the power brings in L.
  auto power = static_cast<uint32_t>(picks - 1);
  while ((power & 1) == 0) {
    power >>= 1;
    square_base();
  }
  multiply_by_edges(counts, base, sum);

  // Each higher bit multiplies the counts by its square; of the last product
  // only the coefficient at `sum` is needed.
  for (;;) {
    power >>= 1;
    if (power == 0) return static_cast<int32_t>(counts[sum]);
    square_base();
    if ((power & 1) != 0) {
      if (power == 1) {
        return static_cast<int32_t>(top_coefficient(counts, base, sum));
      }
      multiply(counts, base, sum);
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
  write_result_line(out, state.answer, kPlaceWriteAnswer);
  close_files(in, out);
  return 0;
}

}  // namespace tovik
