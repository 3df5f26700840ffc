// Whole runs of the program over the memory build of the platform layer,
// as a user sees them, under reads that a terminal or a pipe can give: a
// line cut by a block's end, then a read of nothing, two, or a failure.

#include <gtest/gtest.h>
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/memory.h"
#include "solver/solver.h"

namespace tovik {
namespace {

// The code of a failed read in these tests: any code not 106 would do.
constexpr int kReadFailure = 29;

// Whole runs of the program, as a user sees them, under reads that a
// terminal or a pipe can give.
struct RunCase {
  const char* what;
  std::string input;
  std::vector<MemoryRead> plan;
  int status;
  std::string out;
  std::string report;
};

// Blank lines that fill the first block up to `bytes` before its end.
std::string blank_lines_leaving(size_t bytes) {
  std::string text((128 - bytes) % 2, ' ');
  for (size_t i = 0; i < (128 - bytes) / 2; ++i) text += "\r\n";
  return text;
}

TEST(TextFileReadsRuns, AnswerAsTheRulesRead) {
  // 2 picks reaching 40 from four items; the first block ends after the
  // first digit of "138".
  const std::string cut_item =
      blank_lines_leaving(11) + "2\r\n40\r\n4\r\n1" + "38\r\n2\r\n39\r\n7\r\n";
  const RunCase cases[] = {
      // The items 138, 2, 39 and 7: no pair reaches 40.
      {"a cut item, whole reads", cut_item, {}, 0, "0\r\n", ""},
      // The read after the cut gives nothing, so the item is 1, and the
      // rest of its line, which the next read brings, is skipped: the
      // items 1, 2, 39 and 7, and the pairs 1 + 39 and 39 + 1.
      {"a cut item, then 0 bytes once",
       cut_item,
       {{128, 0}, {0, 0}},
       0,
       "2\r\n",
       ""},
      // The second read of nothing ends the line of the item 1, and 38 is
      // an item of its own: 1 + 39, 2 + 38 and the two the other way.
      {"a cut item, then 0 bytes twice",
       cut_item,
       {{128, 0}, {0, 0}, {0, 0}},
       0,
       "4\r\n",
       ""},
      {"a cut item, then a failed read",
       cut_item,
       {{128, 0}, {0, kReadFailure}},
       kReadFailure,
       "",
       "Runtime error 029 at 0002:0005.\r\n"},
      // With one item left after the batch's first pair, the line after
      // the last item is not an item: with it, 150 + 150 would count too.
      {"one item left to a batch",
       "2\r\n270\r\n1\r\n150\r\n150\r\n",
       {},
       0,
       "1\r\n",
       ""},
      {"a terminal's line at a time",
       "2\r\n5\r\n3\r\n1\r\n2\r\n3\r\n",
       {{3, 0}, {3, 0}, {3, 0}, {3, 0}, {3, 0}, {3, 0}},
       0,
       "2\r\n",
       ""},
  };
  for (const RunCase& c : cases) {
    plan_memory_reads(c.plan.data(), c.plan.size());
    const int status = run_in_memory(
        run, reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size());
    plan_memory_reads(nullptr, 0);
    const MemoryText out = memory_output();
    const MemoryText report = memory_report();
    EXPECT_EQ(status, c.status) << c.what;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.bytes), out.size),
              c.out)
        << c.what;
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(report.bytes), report.size),
        c.report)
        << c.what;
  }
}

}  // namespace
}  // namespace tovik
