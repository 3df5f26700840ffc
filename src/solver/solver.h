// The counting solver: the state of one run, the target reflection, the
// count and the driver that ties them to the text files.
//
// All arithmetic on the state is 32-bit signed two's complement: sums and
// products wrap modulo 2^32 and division truncates toward zero. The wrapping
// is done in unsigned arithmetic, never by overflowing a signed type.

#ifndef TOVIK_SOLVER_SOLVER_H_
#define TOVIK_SOLVER_SOLVER_H_

#include <assert.h>
#include <stdint.h>

#include "textio/textio.h"

namespace tovik {

// The limits of one problem. Inputs outside them stop the program with
// kErrorOutOfLimits, so that no table is ever indexed outside its range.
inline constexpr int32_t kMaxPicks = 25;
inline constexpr int32_t kMaxItems = 1000;
inline constexpr int32_t kMaxValue = 1000;
inline constexpr int32_t kMaxSum = 300;

// Values up to this one are absent until an item marks them; values above it
// always count as present for the last pick, so they share one mark, which
// is never kAbsent.
inline constexpr int32_t kLastUnmarkedValue = 100;
inline constexpr int16_t kAbsent = -1;

inline constexpr int kErrorDivisionByZero = 200;
inline constexpr int kErrorOutOfLimits = 201;

inline constexpr Place kPlaceReadPickCount{0x0002, 0x0001};
inline constexpr Place kPlaceReadTarget{0x0002, 0x0002};
inline constexpr Place kPlaceReadItemCount{0x0002, 0x0003};
inline constexpr Place kPlaceProblemLimits{0x0002, 0x0004};
inline constexpr Place kPlaceReadItem{0x0002, 0x0005};
inline constexpr Place kPlaceItemLimits{0x0002, 0x0006};
inline constexpr Place kPlaceHalfPicks{0x0002, 0x0007};
inline constexpr Place kPlaceTargetByCap{0x0002, 0x0008};
inline constexpr Place kPlaceSumLimit{0x0002, 0x0009};
inline constexpr Place kPlaceWriteAnswer{0x0002, 0x000A};

// The rows that count_ways works in; see count_ways for what they hold.
// Each has the places 0..kMaxSum, kRowMargin zeros before them and
// kRowSlack places after them, which the polynomial products use to step
// through whole sets of lanes.
inline constexpr int kMemoRows = 3;
inline constexpr int kRowMargin = 8;
inline constexpr int kRowSlack = 7;
inline constexpr int kRowLength = kRowMargin + kMaxSum + 1 + kRowSlack;

// Everything one run knows. Zero-initialised at the start of the run.
struct SolverState {
  int32_t pick_count;
  int32_t target;
  int32_t item_count;
  int32_t cap;     // the largest value a single pick may take
  int32_t usable;  // items[1..usable] may be picked
  int32_t answer;
  int16_t items[kMaxItems + 1];  // slot 0 stays 0 and stops every scan down
  int16_t marks[kLastUnmarkedValue + 3];  // see mark_of
  // The count's rows, counts by sum wrapped to 32 bits. Before the count,
  // prepare_items sorts the items through `held` in the same place.
  union {
    uint32_t memo[kMemoRows][kRowLength];
    uint16_t held[kMaxValue + 1];  // the number of items of each value
  };
};

// Checked views of the tables; debug builds assert every index.
inline int16_t& item_slot(SolverState& s, int32_t i) {
  assert(i >= 0 && i <= kMaxItems);
  return s.items[i];
}
// The mark of value v is at marks[v + 1] up to kLastUnmarkedValue, and every
// larger value has the shared one after them. Choosing the place needs no
// branch, where skipping the larger values would need one that the values
// of a list cannot predict.
inline int16_t& mark_of(SolverState& s, int32_t value) {
  assert(value >= -1 && value <= kMaxValue);
  constexpr int32_t kShared = kLastUnmarkedValue + 1;
  return s.marks[(value < kShared ? value : kShared) + 1];
}
// Gives the place 0 of a row.
inline uint32_t* memo_row(SolverState& s, int row) {
  assert(row >= 0 && row < kMemoRows);
  return s.memo[row] + kRowMargin;
}

inline int32_t wrap_sub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) -
                              static_cast<uint32_t>(b));
}
inline int32_t wrap_mul(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) *
                              static_cast<uint32_t>(b));
}

// Gives a / b truncated toward zero (-2147483648 / -1 wraps to itself).
// Stops the program with kErrorDivisionByZero at `place` when b is 0.
int32_t divide(int32_t a, int32_t b, Place place);

// Reads the three problem numbers and the items from `in`, sets up the marks
// and marks every item that does not exceed the target.
// Stops the program on a read failure, a malformed number or a number outside
// the limits.
void read_problem(SolverState& s, TextFile& in);

// Sorts the items and finds the usable prefix and the cap.
// REQUIRES: every item in 0..kMaxValue, as read_problem leaves them.
void prepare_items(SolverState& s);

// Mirrors a target whose quotient by the cap exceeds half the pick count, when
// the mirror image cap * pick_count - target is not negative, and lowers the
// cap and the usable prefix to a target that fell below the cap. Stops the
// program with kErrorDivisionByZero when the cap is 0.
void reflect_target(SolverState& s);

// Gives the answer for a prepared and reflected state: 0 when even
// cap * pick_count falls short of the target, the count otherwise. Stops the
// program with kErrorOutOfLimits when a target above kMaxSum would be counted.
int32_t find_answer(SolverState& s);

// Counts, modulo 2^32, the ordered selections of `picks` picks that reach
// `sum`: every pick but the last takes a slot of items[1..usable], and the
// last counts once when the sum left is within 0..cap and marked present.
// Works in `memo` and keeps nothing there between calls.
// REQUIRES: 1 <= picks <= kMaxPicks, 0 <= sum <= kMaxSum, items[1..usable]
// in 0..kMaxValue.
int32_t count_ways(SolverState& s, int32_t picks, int32_t sum);

// The versions of the polynomial products that count_ways runs: the best
// one for this processor (AVX2 where an x86 processor has it), chosen once
// at the first count, or the baseline one, which any processor of the
// target runs.
enum class Products { kBest, kBaseline };

// Test-only: makes every later count use `set`, so that the tests can run
// both versions on a processor that would always pick the best one. The
// program never calls it.
void use_products(Products set);

// Runs the whole program and gives its exit status, 0; every failure stops
// the program inside.
int run();

}  // namespace tovik

#endif  // TOVIK_SOLVER_SOLVER_H_
