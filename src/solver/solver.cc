#include "solver/solver.h"

#include <algorithm>

namespace tovik {
namespace {

// Reads one number and stops the program at `place` if that failed.
int32_t read_checked(TextFile& in, Place place) {
  const int32_t value = read_line_number(in);
  check(place);
  return value;
}

}  // namespace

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
  for (int32_t picks = 1; picks <= s.pick_count; ++picks) {
    for (int32_t sum = 0; sum <= kMaxSum; ++sum) {
      memo_entry(s, picks, sum).counted = false;
    }
  }

  for (int32_t i = 1; i <= s.item_count; ++i) {
    const int32_t t = read_checked(in, kPlaceReadItem);
    if (t < 0 || t > kMaxValue) fatal_stop(kErrorOutOfLimits, kPlaceItemLimits);
    const auto value = static_cast<int16_t>(t);
    if (t <= s.target) mark_of(s, value) = value;
    item_slot(s, i) = value;
  }
}

void prepare_items(SolverState& s) {
  std::sort(s.items + 1, s.items + 1 + s.item_count);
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

int32_t count_ways(SolverState& s, int32_t picks, int32_t sum) {
  int32_t result = 0;
  if (picks == 1) {
    // The last pick is the value the sum needs, if that value may be picked.
    if (sum >= 0 && sum <= s.cap && mark_of(s, sum) != kAbsent) result = 1;
  } else {
    int32_t total = 0;
    const int32_t bound = s.usable;
    for (int32_t i = 1; i <= bound; ++i) {
      const int32_t rest = wrap_sub(sum, item_slot(s, i));
      if (rest < 0) continue;
      const MemoEntry& below = memo_entry(s, picks - 1, rest);
      total = wrap_add(
          total, below.counted ? below.count : count_ways(s, picks - 1, rest));
    }
    result = total;
  }
  MemoEntry& entry = memo_entry(s, picks, sum);
  entry.count = result;
  entry.counted = true;
  return result;
}

int run() {
  // Static, so that the tables live outside the stack and start at zero.
  static SolverState state;
  static TextFile in;
  static TextFile out;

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
