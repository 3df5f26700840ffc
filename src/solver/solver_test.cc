// The count against its definition: the item-by-item recursion over the
// same state, in both versions of the products, and the reflection, the
// reading of items and the division that the driver runs before it.

#include "solver/solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/places.h"
#include "testing/product_versions.h"
#include "testing/scratch.h"
#include "textio/stop.h"

namespace tovik {
namespace {

// A state as the driver leaves it after reading `items` with `pick_count`
// and `target`, before the reflection.
std::unique_ptr<SolverState> read_state(int32_t pick_count, int32_t target,
                                        const std::vector<int16_t>& items) {
  auto s = std::make_unique<SolverState>();
  s->pick_count = pick_count;
  s->target = target;
  s->item_count = static_cast<int32_t>(items.size());
  clear_marks(*s);
  for (const int16_t value : items) add_item(*s, value);
  settle_items(*s);
  return s;
}

// A count uses up the state's items row, so each count here runs on a copy.
int32_t count_on_copy(const SolverState& s, int32_t picks, int32_t sum) {
  auto copy = std::make_unique<SolverState>(s);
  return count_ways(*copy, picks, sum);
}

// The count tests run once over each version of the polynomial products.
class Count : public tovik_testing::EachProductVersion {};

INSTANTIATE_TEST_SUITE_P(Products, Count,
                         ::testing::ValuesIn(tovik_testing::kProductVersions),
                         tovik_testing::product_version_name);

struct CountCase {
  std::vector<int16_t> items;
  int32_t picks;
  int32_t sum;
  int32_t count;
};

// Single counts over a state where every item is marked and usable.
TEST_P(Count, CountsOrderedSelections) {
  const CountCase cases[] = {
      {{1, 2, 3}, 2, 5, 2},
      {{1, 2, 3}, 3, 6, 7},
      {{3, 1, 2}, 1, 2, 1},
      {{1, 1}, 2, 2, 2},
      {{1, 1}, 1, 1, 1},
      {{101, 150}, 2, 252, 1},
      {{0, 1, 2, 3}, 2, 3, 4},
      {{1, 2, 3}, 1, 200, 0},
      {{1, 2, 3}, 1, 0, 0},
      {{0, 2}, 1, 0, 1},
      {{1, 2, 3, 4, 5, 6}, 4, 17, 104},
      {{1, 2, 3, 4, 5, 6}, 4, 18, 80},
      {{0, 1, 1, 2, 1}, 25, 23, -2105330872},
  };
  for (const CountCase& c : cases) {
    const int16_t largest = *std::max_element(c.items.begin(), c.items.end());
    auto s = read_state(c.picks, largest, c.items);
    EXPECT_EQ(count_on_copy(*s, c.picks, c.sum), c.count)
        << c.picks << " picks to " << c.sum;
  }
}

TEST_P(Count, CountWrapsModulo32Bits) {
  // 25 picks over fifty 0s and fifty 1s reaching 1: 25 * 50^24 selections.
  std::vector<int16_t> items(50, 0);
  items.insert(items.end(), 50, 1);
  auto s = read_state(25, 1, items);
  uint32_t expected = 25;
  for (int i = 0; i < 24; ++i) expected *= 50;
  EXPECT_EQ(count_on_copy(*s, 25, 1), static_cast<int32_t>(expected));
}

// A cap lowered below some items, as a reflection can leave it: the items
// above it are no longer picked, although their sums are counted.
TEST_P(Count, ItemsAboveTheCapAreNotPicked) {
  auto s = read_state(3, 2, {0, 1, 2});
  s->cap = 1;
  // 0+1+1 in three orders; 2+0+0 and 0+2+0 would need the item 2.
  EXPECT_EQ(count_on_copy(*s, 3, 2), 3);
  // Below every item nothing is left to pick.
  auto t = read_state(2, 2, {1, 1});
  t->cap = 0;
  EXPECT_EQ(count_on_copy(*t, 2, 0), 0);
  EXPECT_EQ(count_on_copy(*t, 3, 2), 0);
}

int32_t wrap_add(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) +
                              static_cast<uint32_t>(b));
}

// The count taken item by item, as the rules state it: each pick but the
// last takes every usable item in turn (those up to the cap), the last
// counts when the sum left fits, and each (picks, sum) is counted once.
class ReferenceCount {
 public:
  ReferenceCount(const SolverState& s, const std::vector<int16_t>& items)
      : s_(s) {
    for (const int16_t item : items) {
      if (item <= s.cap) usable_.push_back(item);
    }
  }

  int32_t operator()(int32_t picks, int32_t sum) {
    if (picks == 1) {
      return sum >= 0 && sum <= s_.cap && mark_of(s_, sum) != kAbsent;
    }
    Entry& entry = memo_[picks][sum];
    if (entry.counted) return entry.count;
    int32_t total = 0;
    for (const int16_t item : usable_) {
      const int32_t rest = sum - item;
      if (rest >= 0) total = wrap_add(total, (*this)(picks - 1, rest));
    }
    entry = {total, true};
    return total;
  }

 private:
  struct Entry {
    int32_t count = 0;
    bool counted = false;
  };
  SolverState s_;  // a copy, for its marks and cap
  std::vector<int16_t> usable_;
  Entry memo_[kMaxPicks + 1][kMaxSum + 1];
};

// Random states within the limits, from a few items to a full list,
// over small values (whose counts wrap) and values up to the largest sums.
TEST_P(Count, CountMatchesItemByItemRecursion) {
  std::mt19937 random(20261222);
  auto uniform = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  int wrapped = 0;
  for (int round = 0; round < 300; ++round) {
    const int item_count =
        round % 10 == 0 ? uniform(300, kMaxItems) : uniform(0, 40);
    const int largest = uniform(0, 3) == 0 ? 3 : uniform(1, kMaxSum + 20);
    std::vector<int16_t> items(item_count);
    for (int16_t& item : items)
      item = static_cast<int16_t>(uniform(0, largest));
    const int32_t pick_count = uniform(1, kMaxPicks);
    auto s = read_state(pick_count, uniform(0, kMaxSum), items);
    auto reference = std::make_unique<ReferenceCount>(*s, items);
    for (int trial = 0; trial < 4; ++trial) {
      const int32_t picks = uniform(1, pick_count);
      const int32_t sum = uniform(0, kMaxSum);
      const int32_t expected = (*reference)(picks, sum);
      if (expected < 0) ++wrapped;
      ASSERT_EQ(count_on_copy(*s, picks, sum), expected)
          << "round " << round << ": " << picks << " picks to " << sum;
    }
  }
  // Negative counts show that the states reach counts that wrap.
  EXPECT_GT(wrapped, 20);
}

// A full-size state, every pick count, and the sums at both ends of a row,
// where the products step past the last coefficient and the blocks of rows
// run over the end.
TEST_P(Count, MatchesTheRecursionAtTheEndsOfTheRows) {
  std::mt19937 random(300);
  std::vector<int16_t> items(kMaxItems);
  for (int16_t& item : items) {
    item = static_cast<int16_t>(
        std::uniform_int_distribution<int>(0, kMaxSum)(random));
  }
  auto s = read_state(kMaxPicks, kMaxSum, items);
  auto reference = std::make_unique<ReferenceCount>(*s, items);
  for (int32_t picks = 1; picks <= kMaxPicks; ++picks) {
    for (int32_t sum : {0,  1,  2,   3,   4,   5,   6,   7,   8,   9,   10, 11,
                        12, 13, 150, 293, 294, 295, 296, 297, 298, 299, 300}) {
      ASSERT_EQ(count_on_copy(*s, picks, sum), (*reference)(picks, sum))
          << picks << " picks to " << sum;
    }
  }
}

struct ReflectCase {
  int32_t pick_count;
  int32_t target;
  std::vector<int16_t> items;
  int32_t reflected_target;
  int32_t cap;
};

TEST(Solver, ReflectsTargets) {
  const ReflectCase cases[] = {
      {4, 17, {1, 2, 3, 4, 5, 6}, 17, 6},  // 17 div 6 = 2 is not above 2
      {4, 18, {1, 2, 3, 4, 5, 6}, 6, 6},   // 18 div 6 = 3: 24 - 18
      {3, 8, {3, 0, 2, 1}, 1, 1},          // 9 - 8, cap lowered to 1
      {2, 2, {1, 1}, 0, 0},                // below every item
      {2, 4, {0, 1, 2}, 0, 0},             // product equal to the target
      {3, 100, {1, 2, 3}, 100, 3},         // product below the target
      {1, 5, {5}, 0, 0},
      {1, 5, {0, 5}, 0, 0},
      {2, 5, {7, 1, 9, 2, 3}, 5, 3},  // items above the target
  };
  for (const ReflectCase& c : cases) {
    auto s = read_state(c.pick_count, c.target, c.items);
    reflect_target(*s);
    EXPECT_EQ(s->target, c.reflected_target)
        << c.pick_count << ", " << c.target;
    EXPECT_EQ(s->cap, c.cap) << c.pick_count << ", " << c.target;
  }
}

TEST(Solver, TakesInItems) {
  auto s = read_state(2, 5, {9, 5, 0, 5, 6, 1, 301, 1000});
  // The cap is the largest item up to the target.
  EXPECT_EQ(s->cap, 5);
  // An item equal to the target is marked, one above it is not, and a value
  // from 101 up counts as present without any item.
  EXPECT_EQ(mark_of(*s, 5), 5);
  EXPECT_EQ(mark_of(*s, 6), kAbsent);
  EXPECT_EQ(mark_of(*s, 7), kAbsent);
  EXPECT_NE(mark_of(*s, 101), kAbsent);
  // Every item is counted by value, whatever the target; those above the
  // largest sum share one place.
  const uint32_t* const row = memo_row(*s, 0);
  EXPECT_EQ(row[0], 1u);
  EXPECT_EQ(row[5], 2u);
  EXPECT_EQ(row[9], 1u);
  EXPECT_EQ(row[kItemsAboveMaxSum], 2u);
  EXPECT_NE(mark_of(*s, 0), kAbsent);
  // Above the largest sum, the largest item up to the target is the cap.
  EXPECT_EQ(read_state(2, 2995, {1000, 301, 5})->cap, 1000);
  EXPECT_EQ(read_state(2, 400, {1000, 350, 5, 300})->cap, 350);
  EXPECT_EQ(read_state(2, 299, {1000, 350, 5, 300})->cap, 5);
  // With no item up to the target the cap stays 0.
  EXPECT_EQ(read_state(2, 3, {5, 7})->cap, 0);
  EXPECT_EQ(read_state(2, 3, {})->cap, 0);
}

// Full lists are counted value by value, values up to the largest
// included, and the counting stays inside its row: the marks and the
// counts row stay as they were.
TEST(Solver, CountsFullItemLists) {
  std::mt19937 random(1000);
  auto uniform = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  for (int round = 0; round < 20; ++round) {
    std::vector<int16_t> items(round % 2 == 0 ? kMaxItems : uniform(1, 40));
    const int largest = round < 10 ? kMaxValue : kMaxSum;
    for (int16_t& item : items)
      item = static_cast<int16_t>(uniform(0, largest));
    items[uniform(0, static_cast<int>(items.size()) - 1)] =
        static_cast<int16_t>(largest);
    const int32_t target = uniform(0, kMaxValue);
    auto s = read_state(2, target, items);
    SCOPED_TRACE("round " + std::to_string(round));

    const uint32_t* const row = memo_row(*s, 0);
    for (int32_t v = 0; v <= kMaxSum; ++v) {
      ASSERT_EQ(row[v], static_cast<uint32_t>(
                            std::count(items.begin(), items.end(), v)))
          << v;
    }
    EXPECT_EQ(row[kItemsAboveMaxSum],
              static_cast<uint32_t>(
                  std::count_if(items.begin(), items.end(),
                                [](int16_t v) { return v > kMaxSum; })));
    int32_t cap = 0;
    for (const int16_t item : items) {
      if (item <= target) cap = std::max<int32_t>(cap, item);
    }
    EXPECT_EQ(s->cap, cap);
    for (int32_t v = -1; v <= kLastUnmarkedValue; ++v) {
      const bool held =
          v <= target && std::count(items.begin(), items.end(), v) > 0;
      ASSERT_EQ(mark_of(*s, v), held ? v : kAbsent) << v;
    }
    for (const uint32_t count : s->memo[1]) ASSERT_EQ(count, 0u);
    for (int32_t i = 0; i < kRowMargin; ++i) ASSERT_EQ(s->memo[0][i], 0u);
  }
}

TEST(Solver, DividesTowardZero) {
  const Place place{0, 0};
  EXPECT_EQ(divide(7, 2, place), 3);
  EXPECT_EQ(divide(-7, 2, place), -3);
  EXPECT_EQ(divide(7, -2, place), -3);
  EXPECT_EQ(divide(7, -1, place), -7);
  EXPECT_EQ(divide(-7, -1, place), 7);
  EXPECT_EQ(divide(INT32_MIN, -1, place), INT32_MIN);
}

// With the cap far above the sum, every write of the count stays within
// the state: what lies right after it keeps its bytes.
TEST(Solver, CountWithTheCapAboveTheSumStaysInTheState) {
  struct Guarded {
    SolverState s;
    uint32_t after[kMaxValue + kRowLength];  // as far as a cap can reach
  };
  auto guarded = std::make_unique<Guarded>();
  const auto read = read_state(2, 1000, {1000, 3, 150});
  guarded->s = *read;
  for (uint32_t& word : guarded->after) word = 0xA5A5A5A5u;
  EXPECT_EQ(guarded->s.cap, 1000);
  // 3 + 197 counts, since every sum from 101 up to the cap is present;
  // 150 + 50 does not, since no item is 50.
  EXPECT_EQ(count_ways(guarded->s, 2, 200), 1);
  for (const uint32_t word : guarded->after) ASSERT_EQ(word, 0xA5A5A5A5u);
}

// Each run starts afresh: a second run in the same process, and one that
// finds an error left pending, count their own input alone.
TEST(SolverDeathTest, EachRunStartsAfresh) {
  tovik_testing::Scratch scratch;
  EXPECT_EXIT(
      {
        std::filesystem::current_path(scratch.dir());
        scratch.write("tovik.in",
                      "4\r\n17\r\n6\r\n1\r\n2\r\n3\r\n"
                      "4\r\n5\r\n6\r\n");
        const bool first = run() == 0 && scratch.read("tovik.out") == "104\r\n";
        scratch.write("tovik.in", "2\r\n5\r\n3\r\n1\r\n2\r\n3\r\n");
        const bool second = run() == 0 && scratch.read("tovik.out") == "2\r\n";
        set_pending_error(106);
        const bool third = run() == 0 && scratch.read("tovik.out") == "2\r\n";
        std::_Exit(first && second && third ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(SolverDeathTest, StopsOnDivisionByZero) {
  EXPECT_EXIT(divide(5, 0, kPlaceTargetByCap), ::testing::ExitedWithCode(200),
              "");
  auto s = read_state(2, 3, {5, 0});
  EXPECT_EXIT(reflect_target(*s), ::testing::ExitedWithCode(200), "");
}

}  // namespace
}  // namespace tovik
