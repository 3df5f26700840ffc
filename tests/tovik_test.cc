// End-to-end runs of the real binary, each in a scratch folder of its own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ios>
#include <string>

#include "testing/child.h"
#include "testing/end_to_end.h"
#include "testing/outcome.h"
#include "testing/scratch.h"

namespace tovik {
namespace {

using tovik_testing::Child;
using tovik_testing::finish;
using tovik_testing::lines;
using tovik_testing::Outcome;
using tovik_testing::outcome;
using tovik_testing::run_tovik;
using tovik_testing::RunResult;
using tovik_testing::Scratch;
using tovik_testing::start_tovik;

std::string repeated_lines(const char* number, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(number) + "\r\n";
  return text;
}

struct AnswerCase {
  const char* what;
  std::string input;
  const char* out;
};

TEST(Tovik, WritesTheCount) {
  const AnswerCase cases[] = {
      {"pairs reaching 5", lines({"2", "5", "3", "1", "2", "3"}), "2\r\n"},
      {"target 8 mirrored to 1", lines({"3", "8", "4", "0", "1", "2", "3"}),
       "3\r\n"},
      {"17 div 6 not above 2",
       lines({"4", "17", "6", "1", "2", "3", "4", "5", "6"}), "104\r\n"},
      {"18 mirrored to 6",
       lines({"4", "18", "6", "1", "2", "3", "4", "5", "6"}), "10\r\n"},
      {"mirrored below every item", lines({"2", "2", "2", "1", "1"}), "0\r\n"},
      {"quick rejection", lines({"3", "100", "3", "1", "2", "3"}), "0\r\n"},
      {"sums from 101 count as present", lines({"2", "252", "2", "101", "150"}),
       "1\r\n"},
      // 100 is the last sum that counts only when an item has it.
      {"sum 100 absent", lines({"2", "199", "2", "99", "150"}), "0\r\n"},
      {"sum 100 present", lines({"2", "200", "2", "100", "150"}), "1\r\n"},
      {"sum 101 present without an item", lines({"2", "200", "2", "99", "150"}),
       "1\r\n"},
      {"quick rejection above the largest sum",
       lines({"2", "301", "2", "1", "2"}), "0\r\n"},
      // Without the item 1000 as the cap, 2995 would not be mirrored to 5.
      {"item 1000 usable", lines({"3", "2995", "3", "1000", "5", "0"}),
       "3\r\n"},
      {"item 1000 as the cap mirrored to 0",
       lines({"1", "1000", "2", "0", "1000"}), "1\r\n"},
      {"a pick of 0", lines({"2", "3", "4", "0", "1", "2", "3"}), "4\r\n"},
      {"mirrored to 0", lines({"2", "4", "3", "0", "1", "2"}), "1\r\n"},
      {"one pick without a 0", lines({"1", "5", "1", "5"}), "0\r\n"},
      {"one pick with a 0", lines({"1", "5", "2", "0", "5"}), "1\r\n"},
      {"no picks", lines({"0", "5", "3", "1", "2", "3"}), "0\r\n"},
      {"count wraps negative",
       lines({"25", "23", "5", "0", "1", "1", "2", "1"}), "-2105330872\r\n"},
      {"25 * 50^24 wraps",
       lines({"25", "1", "100"}) + repeated_lines("0", 50) +
           repeated_lines("1", 50),
       "1493172224\r\n"},
      {"huge target mirrored into range", lines({"25", "24800", "1", "1000"}),
       "0\r\n"},
      {"input ends early", lines({"2", "1", "3", "1"}), "3\r\n"},
      {"0x1A ends the input",
       lines({"2", "1", "3", "1"}) + std::string("\x1a") + "2\r\n", "3\r\n"},
      {"second number on a line ignored", "2 5\r\n3\r\n2\r\n1\r\n2\r\n",
       "2\r\n"},
      {"CR-only lines", "2\r5\r3\r1\r2\r3\r", "2\r\n"},
      // Read as a third item, the 2 after the last one would make it 4;
      // the lines after it would stop the run. The items come through the
      // reader of whole buffered digit lines, then through the general
      // one, which CR-only lines take.
      {"lines after the last item, digit lines",
       lines({"2", "3", "2", "1", "2", "2", "", "x", "-$", "\x1a"}) + "7",
       "2\r\n"},
      {"lines after the last item, CR-only lines",
       "2\r3\r2\r1\r2\r2\r\rx\r\x1a\r7", "2\r\n"},
      {"lines after the last item, no line end",
       lines({"2", "3", "2", "1", "2"}) + "2", "2\r\n"},
      // Read in pairs, the items would take the 150 after the last one
      // too, and count 150 + 150 as well.
      {"one item, and a line after it", lines({"2", "270", "1", "150", "150"}),
       "1\r\n"},
      // The last pick may take every sum from 101 up to the cap, 199,
      // but not 200, one above it: the run of sums ends right at the
      // target.
      {"the cap one below a target above 100",
       lines({"2", "200", "2", "0", "199"}), "0\r\n"},
      // With the cap at 101, the last pick may take 101, the first sum
      // that counts without an item: 101 + 0 + 0 then 101, and 101 + 101
      // + 0 then 0, each in three orders.
      {"the cap at 101", lines({"4", "202", "2", "0", "101"}), "6\r\n"},
      {"signs and hexadecimal", lines({"+2", "$5", "3", "$1", "$2", "+$3"}),
       "2\r\n"},
  };
  for (const AnswerCase& c : cases) {
    const RunResult r = run_tovik(c.input);
    EXPECT_EQ(outcome(r), (Outcome{0, "", c.out})) << c.what;
  }
}

struct FatalCase {
  const char* what;
  std::string input;
  int status;
  std::string report;
};

TEST(Tovik, StopsWithAReport) {
  const FatalCase cases[] = {
      {"malformed pick count", lines({"abc"}), 106,
       "Runtime error 106 at 0002:0001.\r\n"},
      {"malformed target", lines({"2", "5x"}), 106,
       "Runtime error 106 at 0002:0002.\r\n"},
      {"malformed item", lines({"2", "5", "3", "1", "2.0"}), 106,
       "Runtime error 106 at 0002:0005.\r\n"},
      {"no items", lines({"2", "5", "0"}), 200,
       "Runtime error 200 at 0002:0008.\r\n"},
      {"largest usable item 0", lines({"2", "3", "2", "5", "0"}), 200,
       "Runtime error 200 at 0002:0008.\r\n"},
      {"no picks, target 0", lines({"0", "0", "3", "1", "2", "3"}), 200,
       "Runtime error 200 at 0002:0008.\r\n"},
      {"LF-only lines", "2\n5\n3\n1\n2\n3\n", 200,
       "Runtime error 200 at 0002:0008.\r\n"},
      {"one pick too many", lines({"26", "5", "1", "1"}), 201,
       "Runtime error 201 at 0002:0004.\r\n"},
      {"negative picks", lines({"-1", "5", "1", "1"}), 201,
       "Runtime error 201 at 0002:0004.\r\n"},
      {"negative target", lines({"2", "-1", "1", "1"}), 201,
       "Runtime error 201 at 0002:0004.\r\n"},
      {"one item too many", lines({"2", "5", "1001", "1"}), 201,
       "Runtime error 201 at 0002:0004.\r\n"},
      {"negative item count", lines({"2", "5", "-1"}), 201,
       "Runtime error 201 at 0002:0004.\r\n"},
      {"item above the largest value", lines({"2", "5", "2", "1", "1001"}), 201,
       "Runtime error 201 at 0002:0006.\r\n"},
      {"negative item", lines({"2", "5", "2", "-1", "1"}), 201,
       "Runtime error 201 at 0002:0006.\r\n"},
      {"malformed before limits", lines({"26", "5", "x"}), 106,
       "Runtime error 106 at 0002:0003.\r\n"},
      // Two items of the largest sum reach one above it.
      {"target above the largest sum to count",
       lines({"2", "301", "2", "300", "300"}), 201,
       "Runtime error 201 at 0002:0009.\r\n"},
      {"mirrored target still above 300", lines({"25", "24000", "1", "1000"}),
       201, "Runtime error 201 at 0002:0009.\r\n"},
  };
  for (const FatalCase& c : cases) {
    const RunResult r = run_tovik(c.input);
    EXPECT_EQ(outcome(r), (Outcome{c.status, c.report, ""})) << c.what;
  }
}

// Each limit on both sides of its edge, spelled out as a user writes it:
// the limit itself is taken, and one past it stops the run.
TEST(Tovik, LimitsHoldAtBothSidesOfTheirEdges) {
  const struct {
    const char* what;
    std::string input;
    int status;
    const char* report;
    const char* out;
  } cases[] = {
      // Every pick but the last takes 0 or 30, at most one 30 among them.
      {"25 picks", lines({"25", "30", "2", "0", "30"}), 0, "", "25\r\n"},
      {"26 picks", lines({"26", "30", "2", "0", "30"}), 201,
       "Runtime error 201 at 0002:0004.\r\n", ""},
      // The first pick takes one of the 999 items of 1; the item 2 leaves
      // a sum of 0, which no item has.
      {"1000 items", lines({"2", "2", "1000", "2"}) + repeated_lines("1", 999),
       0, "", "999\r\n"},
      {"1001 items", lines({"2", "2", "1001", "2"}) + repeated_lines("1", 1000),
       201, "Runtime error 201 at 0002:0004.\r\n", ""},
      // The item above the target is taken in, and never used.
      {"an item of 1000", lines({"2", "5", "3", "1000", "5", "0"}), 0, "",
       "2\r\n"},
      {"an item of 1001", lines({"2", "5", "3", "1001", "5", "0"}), 201,
       "Runtime error 201 at 0002:0006.\r\n", ""},
      // 300 + 0 and 0 + 300, with nothing mirrored.
      {"a counted target of 300", lines({"2", "300", "2", "300", "0"}), 0, "",
       "2\r\n"},
      {"a counted target of 301", lines({"2", "301", "2", "301", "0"}), 201,
       "Runtime error 201 at 0002:0009.\r\n", ""},
  };
  for (const auto& c : cases) {
    const RunResult r = run_tovik(c.input);
    EXPECT_EQ(outcome(r), (Outcome{c.status, c.report, c.out})) << c.what;
  }
}

TEST(Tovik, MissingInputLeavesEmptyOutput) {
  Scratch scratch;
  scratch.write("tovik.out", "stale");
  const RunResult r = finish(scratch, start_tovik(scratch, {}));
  EXPECT_EQ(outcome(r),
            (Outcome{2, "Runtime error 002 at 0001:0002.\r\n", ""}));
}

TEST(Tovik, ClosedStandardOutputKeepsTheReportOutOfTheFile) {
  // With standard output closed, "tovik.out" would get its number if the
  // program did not fill the gap first.
  const RunResult r = run_tovik(lines({"2", "x"}), {.close_stdout = true});
  EXPECT_EQ(outcome(r), (Outcome{106, "", ""}));
}

TEST(Tovik, ClosedStandardStreamsAreFilledFirst) {
  SKIP_FOR_THE_WINDOWS_BINARY(
      "wine itself fails when it starts with standard input "
      "and output closed: its link to the wine server takes "
      "their numbers");
  tovik_testing::RunOptions options;
  options.close_stdin = true;
  options.close_stdout = true;
  RunResult r = run_tovik(lines({"2", "x"}), options);
  EXPECT_EQ(outcome(r), (Outcome{106, "", ""}));
  r = run_tovik(lines({"2", "5", "3", "1", "2", "3"}), options);
  EXPECT_EQ(outcome(r), (Outcome{0, "", "2\r\n"}));
  // The end of the file is no failure, whatever errno was left holding by
  // the start-up's dealings with the closed streams.
  r = run_tovik(lines({"2", "1", "3", "1"}), options);
  EXPECT_EQ(outcome(r), (Outcome{0, "", "3\r\n"}));
}

// With its standard streams closed, the program waits on its input, and
// the test looks at what its descriptors are open on.
TEST(Tovik, ClosedStandardStreamsAreReopenedOnDevNull) {
  if (const char* why = tovik_testing::no_descriptor_view())
    GTEST_SKIP() << why;
  Scratch scratch;
  const int fifo = tovik_testing::make_waiting_fifo(scratch, "tovik.in");
  ASSERT_GE(fifo, 0);
  const Child child = start_tovik(
      scratch,
      {.close_stdin = true, .close_stdout = true, .close_stderr = true});
  const std::string input = scratch.path("tovik.in");
  const std::string output = scratch.path("tovik.out");
  EXPECT_TRUE(tovik_testing::wait_for_both_files(child, scratch));
  EXPECT_TRUE(tovik_testing::descriptor_is(child.pid, 0, "/dev/null"));
  EXPECT_TRUE(tovik_testing::descriptor_is(child.pid, 1, "/dev/null"));
  EXPECT_TRUE(tovik_testing::descriptor_is(child.pid, 2, "/dev/null"));
  EXPECT_TRUE(tovik_testing::descriptor_is(child.pid, 3, output));
  EXPECT_TRUE(tovik_testing::descriptor_is(child.pid, 4, input));
  kill(child.pid, SIGINT);
  const RunResult r = finish(scratch, child);
  close(fifo);
  EXPECT_EQ(r.status, 255);
}

// The run's two files, and a file moved above the standard streams, are
// closed on exec, so that none would leak into a program started from the
// run. The program waits on its input while the test looks.
TEST(Tovik, FilesAreClosedOnExec) {
  if (const char* why = tovik_testing::no_descriptor_view())
    GTEST_SKIP() << why;
  const struct {
    const char* what;
    tovik_testing::RunOptions options;
  } cases[] = {
      {"every stream open", {}},
      {"standard input closed, so that tovik.out is moved",
       {.close_stdin = true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    const int fifo = tovik_testing::make_waiting_fifo(scratch, "tovik.in");
    ASSERT_GE(fifo, 0);
    const Child child = start_tovik(scratch, c.options);
    EXPECT_TRUE(tovik_testing::wait_for_both_files(child, scratch));
    EXPECT_TRUE(tovik_testing::closes_on_exec(child.pid, 3)) << "tovik.out";
    EXPECT_TRUE(tovik_testing::closes_on_exec(child.pid, 4)) << "tovik.in";
    kill(child.pid, SIGINT);
    const RunResult r = finish(scratch, child);
    close(fifo);
    EXPECT_EQ(r.status, 255);
  }
}

// The program reads its input 128 bytes at a time and never more, so that
// a pipe it shares with another reader keeps every byte after the last
// block it read. "tovik.in" is a FIFO that holds the whole input before
// the run, and the test reads what is left of it afterwards.
TEST(Tovik, ReadsNoMoreThanItsBlocks) {
  const std::string items = lines({"2", "5", "3", "1", "2"});
  const struct {
    const char* what;
    std::string problem;  // up to the end of the last block read
  } cases[] = {
      // The last item's line ends with the first block.
      {"one block",
       items + "3" + std::string(128 - items.size() - 3, ' ') + "\r\n"},
      // The last item's line ends with the second block.
      {"two blocks",
       items + "3" + std::string(256 - items.size() - 3, ' ') + "\r\n"},
  };
  const std::string rest = lines({"7", "8", "9"});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    const int fifo = tovik_testing::make_waiting_fifo(scratch, "tovik.in");
    ASSERT_GE(fifo, 0);
    const std::string input = c.problem + rest;
    ASSERT_EQ(write(fifo, input.data(), input.size()),
              static_cast<ssize_t>(input.size()));
    const RunResult r = finish(scratch, start_tovik(scratch, {}));
    EXPECT_EQ(outcome(r), (Outcome{0, "", "2\r\n"}));
    ASSERT_EQ(fcntl(fifo, F_SETFL, O_NONBLOCK), 0);
    char left[256];
    const ssize_t n = read(fifo, left, sizeof left);
    close(fifo);
    EXPECT_EQ(std::string(left, n > 0 ? static_cast<size_t>(n) : 0), rest);
  }
}

TEST(Tovik, CreatesTheOutputWithTheUmask) {
  SKIP_FOR_THE_WINDOWS_BINARY("a Windows program sets no permission bits");
  const struct {
    mode_t umask;
    unsigned mode;
  } cases[] = {{0, 0666}, {022, 0644}, {027, 0640}};
  for (const auto& c : cases) {
    static mode_t chosen;
    chosen = c.umask;
    tovik_testing::RunOptions options;
    options.prepare = [](const Scratch&) {
      umask(chosen);
      return true;
    };
    Scratch scratch;
    scratch.write("tovik.in", lines({"2", "5", "3", "1", "2", "3"}));
    const RunResult r = finish(scratch, start_tovik(scratch, options));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out_mode, c.mode) << std::oct << c.umask;
  }
}

// The program waits on its input, a FIFO that nothing writes to, and is
// interrupted there: by SIGINT, or, for the Windows binary, by a Ctrl+C
// typed on its terminal.
TEST(Tovik, InterruptEndsWith255AndNoReport) {
  if (tovik_testing::kWindowsBinary) {
    if (const char* why = tovik_testing::no_terminal()) GTEST_SKIP() << why;
  }
  Scratch scratch;
  const int fifo = tovik_testing::make_waiting_fifo(scratch, "tovik.in");
  ASSERT_GE(fifo, 0);
  const Child child =
      start_tovik(scratch, {.on_terminal = tovik_testing::kWindowsBinary});
  // "tovik.out" is created after the handler is in place and before the
  // input is opened, so once it exists the interrupt is caught.
  tovik_testing::wait_for(scratch, "tovik.out");
  tovik_testing::interrupt(child);
  const RunResult r = finish(scratch, child);
  close(fifo);
  EXPECT_EQ(outcome(r), (Outcome{255, "", ""}));
}

// A fatal stop holds interrupts back until it ends. Its report waits on a
// full pipe, and an interrupt then, by SIGINT or a Ctrl+C (which on Windows
// runs in a thread of its own beside the waiting one), changes nothing: once
// the pipe drains, the run ends with the stop's code and its whole report.
TEST(Tovik, InterruptWhileTheReportWaitsIsHeldBack) {
  if (tovik_testing::kWindowsBinary) {
    if (const char* why = tovik_testing::no_terminal()) GTEST_SKIP() << why;
  }
  if (access("/proc/self/wchan", R_OK) != 0) {
    GTEST_SKIP() << "the kernel does not show where a task waits "
                    "(/proc/PID/wchan)";
  }
  Scratch scratch;
  ASSERT_EQ(mkfifo(scratch.path("report").c_str(), 0600), 0);
  const int pipe_fd = open(scratch.path("report").c_str(), O_RDWR);
  ASSERT_GE(pipe_fd, 0);
  const int filled = tovik_testing::fill_fifo(pipe_fd);
  // With no "tovik.in", the run stops with 002 and its report then waits.
  const Child child = start_tovik(
      scratch,
      {.on_terminal = tovik_testing::kWindowsBinary, .report_fifo = "report"});
  const bool waits =
      tovik_testing::wait_for_write_on_fifo(scratch.path("report"));
  if (waits) {
    tovik_testing::interrupt(child);
    // Long enough for an interrupt that is not held back to end the run.
    sleep(1);
  }
  const int reader =
      open(scratch.path("report").c_str(), O_RDONLY | O_NONBLOCK);
  close(pipe_fd);
  fcntl(reader, F_SETFL, 0);
  std::string report;
  char buffer[4096];
  ssize_t n;
  while ((n = read(reader, buffer, sizeof buffer)) > 0)
    report.append(buffer, n);
  close(reader);
  const RunResult r = finish(scratch, child);
  ASSERT_TRUE(waits) << "the report never waited on the full pipe";
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(report.substr(0, filled), std::string(filled, '.'));
  EXPECT_EQ(report.substr(filled), "Runtime error 002 at 0001:0002.\r\n");
  EXPECT_EQ(r.out, "");
}

TEST(Tovik, IgnoredInterruptStaysIgnored) {
  SKIP_FOR_THE_WINDOWS_BINARY(
      "a Windows program ignores Ctrl+C when its parent starts "
      "it in a new process group, which a test under wine "
      "cannot ask for");
  Scratch scratch;
  ASSERT_EQ(mkfifo(scratch.path("tovik.in").c_str(), 0600), 0);
  tovik_testing::RunOptions options;
  options.ignore_interrupt = true;
  const Child child = start_tovik(scratch, options);
  tovik_testing::wait_for(scratch, "tovik.out");
  kill(child.pid, SIGINT);
  // The program still waits for its input; give it some.
  const int fifo = tovik_testing::open_fifo_for_writing(scratch, "tovik.in");
  if (fifo < 0) {
    kill(child.pid, SIGKILL);
    finish(scratch, child);
  }
  ASSERT_GE(fifo, 0) << "tovik never opened its input";
  const std::string input = lines({"2", "5", "3", "1", "2", "3"});
  ASSERT_EQ(write(fifo, input.data(), input.size()),
            static_cast<ssize_t>(input.size()));
  close(fifo);
  const RunResult r = finish(scratch, child);
  EXPECT_EQ(outcome(r), (Outcome{0, "", "2\r\n"}));
}

// A parent that blocked SIGINT keeps it blocked, since the program adds to
// the signal mask and never replaces it: started with SIGINT blocked and
// pending, the run ends with 0 and the answer.
TEST(Tovik, BlockedInterruptStaysBlocked) {
  SKIP_FOR_THE_WINDOWS_BINARY(
      "a Windows program has no signal mask to inherit");
  const RunResult r =
      run_tovik(lines({"4", "17", "6", "1", "2", "3", "4", "5", "6"}),
                {.interrupt_pending = true});
  EXPECT_EQ(outcome(r), (Outcome{0, "", "104\r\n"}));
}

}  // namespace
}  // namespace tovik
