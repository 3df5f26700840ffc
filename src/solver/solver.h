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

#include "base/places.h"
#include "base/problem_limits.h"
#include "solver/products.h"
#include "textio/text_file.h"

namespace tovik {

// Values up to this one are absent until an item marks them; values above it
// always count as present for the last pick, so they share one mark, which
// is never kAbsent.
inline constexpr int32_t kLastUnmarkedValue = 100;
inline constexpr int16_t kAbsent = -1;

// The rows that count_ways works in; see count_ways for what they hold.
// Each has the places 0..kMaxSum, kRowMargin zeros before them and
// kRowSlack places after them, which the polynomial products use to step
// through whole sets of lanes: the products' own margin and slack.
inline constexpr int kMemoRows = 2;
inline constexpr int kRowMargin = kProductMargin;
inline constexpr int kRowSlack = kProductSlack;
inline constexpr int kRowLength = kRowMargin + kMaxSum + 1 + kRowSlack;

// The place of the items row where the items above kMaxSum are counted.
// No sum reaches them, so their number is never read.
inline constexpr int32_t kItemsAboveMaxSum = kMaxSum + 1;

// Everything one run knows. Zero-initialised at the start of the run.
//
// The items are not kept one by one: the count needs only how many items
// hold each value up to kMaxSum, and the cap needs only the largest one
// that does not exceed the target. So reading an item counts it in the
// first row of `memo`, the items row, and the count works there. With two
// rows, this state, the text files and the C library's own data fit in the
// one page of writable data that every process touches anyway. Each page
// more costs a page fault, a sizeable share of a whole run's time
// (bench/README.md gives the runs' faults and times).
struct SolverState {
  int32_t pick_count;
  int32_t target;
  int32_t item_count;
  int32_t cap;  // the largest value a single pick may take
  int32_t answer;
  int16_t marks[kLastUnmarkedValue + 3];  // see mark_of
  // Counts by sum wrapped to 32 bits; before the count, row 0 holds the
  // number of items of each value (see add_item).
  uint32_t memo[kMemoRows][kRowLength];
};

// Checked views of the tables; debug builds assert every index.
// The mark of value v is at marks[v + 1] up to kLastUnmarkedValue, and every
// larger value has the shared one after them. Choosing the place needs no
// branch, where skipping the larger values would need one that the values
// of a list cannot predict.
inline int16_t& mark_of(SolverState& s, int32_t value) {
  assert(value >= -1 && value <= kMaxValue);
  constexpr int32_t kShared = kLastUnmarkedValue + 1;
  const int32_t place = (value < kShared ? value : kShared) + 1;
  assert(place >= 0 &&
         place < static_cast<int32_t>(sizeof s.marks / sizeof s.marks[0]));
  return s.marks[place];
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
// Stops the program with kCodeDivisionByZero at `place` when b is 0.
int32_t divide(int32_t a, int32_t b, Place place);

// Sets every mark up to kLastUnmarkedValue to kAbsent, before any item.
void clear_marks(SolverState& s);

// Takes in one item after the problem numbers: counts it in the items row
// and, when it lies above kMaxSum and does not exceed the target, raises
// the cap to it. Taking in an item must stay cheap, as there may be a
// thousand; settle_items() does the rest once.
// REQUIRES: 0 <= value <= kMaxValue, and the target already set.
void add_item(SolverState& s, int32_t value);

// Once every item is taken in: marks each value up to kLastUnmarkedValue
// that an item not above the target has, and sets the cap to the largest
// such item, or 0 when there is none. The usable items are those up to the
// cap.
void settle_items(SolverState& s);

// Reads the three problem numbers and the items from `in`, sets up the marks,
// takes in every item and settles them.
// Stops the program on a read failure, a malformed number or a number outside
// the limits.
void read_problem(SolverState& s, TextFile& in);

// Mirrors a target whose quotient by the cap exceeds half the pick count, when
// the mirror image cap * pick_count - target is not negative, and lowers the
// cap, and with it the usable items, to a target that fell below the cap.
// Stops the program with kCodeDivisionByZero when the cap is 0.
void reflect_target(SolverState& s);

// Gives the answer for a read and reflected state: 0 when even
// cap * pick_count falls short of the target, the count otherwise. Stops the
// program with kCodeOutOfLimits when a target above kMaxSum would be counted.
int32_t find_answer(SolverState& s);

// Counts, modulo 2^32, the ordered selections of `picks` picks that reach
// `sum`: every pick but the last takes one of the items up to the cap (two
// items of one value are two choices), and the last counts once when the
// sum left is within 0..cap and marked present. Works in `memo`, and with
// two picks or more uses up the items row: a state counts once.
// REQUIRES: 1 <= picks <= kMaxPicks, 0 <= sum <= kMaxSum, the items taken
// in by add_item.
int32_t count_ways(SolverState& s, int32_t picks, int32_t sum);

// Runs the whole program and gives its exit status, 0; every failure stops
// the program inside.
int run();

}  // namespace tovik

#endif  // TOVIK_SOLVER_SOLVER_H_
