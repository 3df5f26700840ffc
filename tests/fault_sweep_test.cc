// The fault sweep: a whole run of the program in the fault build, with each
// file call of a normal run failing in turn beneath the POSIX module's own
// code, and the reads, closes and opens around them.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_faults.h"
#include "testing/child.h"
#include "testing/fault_run.h"
#include "testing/outcome.h"
#include "testing/report.h"
#include "testing/scratch.h"

namespace tovik {
namespace {

using tovik_testing::answer_write;
using tovik_testing::Call;
using tovik_testing::example_calls;
using tovik_testing::example_input;
using tovik_testing::example_lines;
using tovik_testing::failure;
using tovik_testing::kBlock;
using tovik_testing::normal_run;
using tovik_testing::Outcome;
using tovik_testing::outcome;
using tovik_testing::output_close;
using tovik_testing::report;
using tovik_testing::run_with_fault;
using tovik_testing::Scratch;
using tovik_testing::Step;
using enum tovik_testing::Call;

// The code each call fails with, by errno: {EIO, ENOSPC, EACCES}.
int expected_code(Call call, int error) {
  static const int kEio[] = {162, 162, 161, 160, 162};
  if (error == EIO) return kEio[call];
  return error == ENOSPC ? 101 : 5;
}

// What a run leaves when the failure of a call is followed by a second
// fault on the way out.
enum class SecondFault { kNone, kFailingEmpties, kFailingReport };

// Each call of a run fails in turn, alone and followed by a second fault:
// every attempt to empty "tovik.out" failing too, or the report failing to
// print. The status always carries the first failure's code.
TEST(PlatformFaults, EveryCallOfARunFailsCleanly) {
  const std::vector<std::string> lines = example_lines();
  const std::string input = example_input();
  const std::vector<Step> steps = normal_run(lines);
  ASSERT_EQ(steps.size(), 9u);

  for (const SecondFault then :
       {SecondFault::kNone, SecondFault::kFailingEmpties,
        SecondFault::kFailingReport}) {
    for (int error : {EIO, ENOSPC, EACCES}) {
      for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        Fault fault = failure(static_cast<int>(i + 1), error);
        if (then == SecondFault::kFailingEmpties) {
          fault.empty_error = EIO;
          fault.empty_by_name_error = EIO;
        }
        if (then == SecondFault::kFailingReport) fault.report_error = EIO;
        const tovik_testing::RunResult r = run_with_fault(input, fault);
        const int code = expected_code(step.call, error);
        const std::string expected_report = report(code, step.place);
        SCOPED_TRACE("call " + std::to_string(i + 1) + ", errno " +
                     std::to_string(error) + ", second fault " +
                     std::to_string(static_cast<int>(then)));
        // A failed creation leaves no file; after it, the file is left
        // empty. Only a failed close of the whole answer, with no way to
        // empty the file, leaves what reached it.
        std::optional<std::string> out = "";
        if (step.call == kCreate) out = std::nullopt;
        if (i + 1 == steps.size() && then == SecondFault::kFailingEmpties) {
          out = "104\r\n";
        }
        EXPECT_EQ(
            outcome(r),
            (Outcome{code,
                     then == SecondFault::kFailingReport ? "" : expected_report,
                     out}));
      }
    }
  }
}

TEST(PlatformFaults, InterruptedCallsAreRetried) {
  const std::string input = example_input();
  for (int call = 1; call <= example_calls(); ++call) {
    const tovik_testing::RunResult r =
        run_with_fault(input, failure(call, EINTR));
    SCOPED_TRACE("call " + std::to_string(call));
    EXPECT_EQ(outcome(r), (Outcome{0, "", "104\r\n"}));
  }
}

// Half of the answer's write reaches the file; the file is emptied through
// its handle, and by name if that fails. An interrupted attempt either way
// is made again.
TEST(PlatformFaults, ShortWriteLeavesNothingBehind) {
  const struct {
    const char* what;
    int empty_error;
    int empty_failures;
    int by_name_error;
    int by_name_failures;
    const char* out;
  } cases[] = {
      {"emptied through the handle", 0, 0, 0, 0, ""},
      {"interrupted empty made again, though by name would fail", EINTR, 1, EIO,
       INT_MAX, ""},
      {"emptied by name when the handle fails", EIO, INT_MAX, 0, 0, ""},
      {"interrupted empty by name made again", EIO, INT_MAX, EINTR, 1, ""},
      {"no way to empty it", EIO, INT_MAX, EIO, INT_MAX, "10"},
  };
  for (const auto& c : cases) {
    Fault fault = {.call = answer_write(), .event = Event::kShortWrite};
    fault.empty_error = c.empty_error;
    fault.empty_failures = c.empty_failures;
    fault.empty_by_name_error = c.by_name_error;
    fault.empty_by_name_failures = c.by_name_failures;
    const tovik_testing::RunResult r = run_with_fault(example_input(), fault);
    EXPECT_EQ(outcome(r),
              (Outcome{101, "Runtime error 101 at 0001:0004.\r\n", c.out}))
        << c.what;
  }
}

// A write of the answer that stores any part of it, down to nothing, is a
// full disk, and leaves "tovik.out" empty: the five bytes of "104" and CR
// LF, all but one of them, so that "104\r" would stay, and none.
// A write that stores nothing sets no errno: after the first read is
// interrupted and made again, which counts one call more, errno still says
// EINTR, and the stop must not take its code from there.
TEST(PlatformFaults, WriteShortByAnyLengthLeavesNothingBehind) {
  for (const bool stale_errno : {false, true}) {
    for (int stored = 0; stored <= 4; ++stored) {
      Fault fault = {.call = answer_write(), .event = Event::kShortWrite};
      fault.short_write_bytes = stored;
      if (stale_errno) {
        fault.call += 1;
        fault.second_call = 3;
        fault.second_error = EINTR;
      }
      const tovik_testing::RunResult r = run_with_fault(example_input(), fault);
      SCOPED_TRACE(std::to_string(stored) + " bytes stored" +
                   (stale_errno ? ", errno left at EINTR" : ""));
      EXPECT_EQ(outcome(r),
                (Outcome{101, "Runtime error 101 at 0001:0004.\r\n", ""}));
    }
  }
}

TEST(PlatformFaults, FailedCloseIsEmptiedByName) {
  // The output's close fails after the whole answer reached it. The empty
  // by name is interrupted once and made again.
  Fault fault = failure(output_close(), EIO);
  fault.empty_by_name_error = EINTR;
  fault.empty_by_name_failures = 1;
  const tovik_testing::RunResult r = run_with_fault(example_input(), fault);
  EXPECT_EQ(outcome(r),
            (Outcome{162, "Runtime error 162 at 0001:0004.\r\n", ""}));
}

// When the answer's write fails and the close fails too, the close's code
// is the one reported.
TEST(PlatformFaults, FailedCloseReplacesTheWritesCode) {
  Fault fault = failure(answer_write(), ENOSPC);
  fault.second_call = output_close();
  fault.second_error = EIO;
  const tovik_testing::RunResult r = run_with_fault(example_input(), fault);
  EXPECT_EQ(outcome(r),
            (Outcome{162, "Runtime error 162 at 0001:0004.\r\n", ""}));
}

TEST(PlatformFaults, ReadFailureInsideALine) {
  // The first 128-byte block ends inside the pick count's line, and the
  // second read, for the rest of it, fails. What was collected is still
  // converted, so a malformed part replaces the read's code by 106. After a
  // CR the read looks for a LF, and its failure stays pending. Either way
  // the input is not read again.
  const struct {
    const char* end_of_block;
    int status;
    std::string report;
  } cases[] = {
      {"4", 161, "Runtime error 161 at 0002:0001.\r\n"},
      {"x", 106, "Runtime error 106 at 0002:0001.\r\n"},
      {"\r", 161, "Runtime error 161 at 0002:0001.\r\n"},
  };
  for (const auto& c : cases) {
    const std::string input = std::string(kBlock - 2, ' ') + "4" +
                              c.end_of_block + "\n17\r\n1\r\n6\r\n";
    // A read after the failed one would fail with another code.
    Fault fault = failure(4, EIO);
    fault.later_read_error = ENXIO;
    const tovik_testing::RunResult r = run_with_fault(input, fault);
    SCOPED_TRACE(c.end_of_block);
    EXPECT_EQ(outcome(r), (Outcome{c.status, c.report, ""}));
  }
}

// `text` with CR and LF shown as \\r and \\n.
std::string escaped(const std::string& text) {
  std::string shown;
  for (const char byte : text) {
    shown += byte == '\r' ? "\\r" : byte == '\n' ? "\\n" : std::string(1, byte);
  }
  return shown;
}

// A line that ends on the last byte of a read: a failure of the next read
// is charged to the number whose line it interrupts. After a CR LF that is
// the next number's; after a CR, the read looks for a LF, so it is the
// number of the line that the CR ends. The same holds on each read.
TEST(PlatformFaults, ReadFailureRightAfterABlock) {
  const struct {
    int block;  // the line ends with the block-th read's last byte
    const char* end;
    const char* next_line;
    const char* report;
  } cases[] = {
      {1, "\r\n", "3\r\n", "Runtime error 161 at 0002:0002.\r\n"},
      {1, "\r", "3\r\n", "Runtime error 161 at 0002:0001.\r\n"},
      {1, "\n\r", "3\r\n", "Runtime error 161 at 0002:0001.\r\n"},
      {1, "\r", "\n3\r\n", "Runtime error 161 at 0002:0001.\r\n"},
      {2, "\r\n", "6\r\n", "Runtime error 161 at 0002:0003.\r\n"},
      {2, "\r", "6\r\n", "Runtime error 161 at 0002:0002.\r\n"},
      {2, "\n\r", "6\r\n", "Runtime error 161 at 0002:0002.\r\n"},
      {2, "\r", "\n6\r\n", "Runtime error 161 at 0002:0002.\r\n"},
      {3, "\r\n", "1\r\n", "Runtime error 161 at 0002:0005.\r\n"},
      {3, "\r", "1\r\n", "Runtime error 161 at 0002:0003.\r\n"},
      {3, "\n\r", "1\r\n", "Runtime error 161 at 0002:0003.\r\n"},
      {3, "\r", "\n1\r\n", "Runtime error 161 at 0002:0003.\r\n"},
      {5, "\r\n", "1\r\n", "Runtime error 161 at 0002:0005.\r\n"},
      {5, "\r", "1\r\n", "Runtime error 161 at 0002:0005.\r\n"},
      {5, "\n\r", "1\r\n", "Runtime error 161 at 0002:0005.\r\n"},
      {5, "\r", "\n1\r\n", "Runtime error 161 at 0002:0005.\r\n"},
  };
  // 2 picks reaching 3 from six items of 1, one line a block up to the
  // line that ends on the block's last byte, then the rest.
  const char* const numbers[] = {"2", "3", "6", "1", "1", "1", "1", "1", "1"};
  for (const auto& c : cases) {
    std::string input;
    for (int line = 0; line < c.block; ++line) {
      const std::string end = line + 1 == c.block ? c.end : "\r\n";
      input += numbers[line];
      input += std::string(kBlock - 1 - end.size(), ' ') + end;
    }
    input += c.next_line;
    for (int line = c.block + 1; line < 9; ++line) {
      input += std::string(numbers[line]) + "\r\n";
    }
    // Create, open, then a read for each block; a read after the failed
    // one would fail with another code.
    Fault fault = failure(2 + c.block + 1, EIO);
    fault.later_read_error = ENXIO;
    const tovik_testing::RunResult r = run_with_fault(input, fault);
    SCOPED_TRACE("block " + std::to_string(c.block) + ", end " +
                 escaped(c.end) + ", then " + escaped(c.next_line));
    EXPECT_EQ(outcome(r), (Outcome{161, c.report, ""}));
  }
}

// The first block ends in the digits of the last item's line, right after
// their CR, or right after a whole line, and the file ends there or goes
// on. The file is read as often as a reader of one byte at a time would:
// once more for the rest of the digits or for the LF, and after the
// digits' end of file once more as it looks for their CR; never after a
// 0x1A, which ends the text. So striking the call after the block, or the
// one after that, finds the item's read, or else the close of the input.
TEST(PlatformFaults, ReadsAfterALineThatABlockCuts) {
  const struct {
    const char* end_of_block;
    const char* then;
    int struck;  // create, open, the block, and then the calls after it
    int status;
    const char* report;
  } cases[] = {
      {"12", "", 4, 161, "Runtime error 161 at 0002:0005.\r\n"},
      {"12", "", 5, 161, "Runtime error 161 at 0002:0005.\r\n"},
      {"12", "3\r\n", 4, 161, "Runtime error 161 at 0002:0005.\r\n"},
      {"12", "3\r\n", 5, 162, "Runtime error 162 at 0001:0003.\r\n"},
      {"12\r", "", 4, 161, "Runtime error 161 at 0002:0005.\r\n"},
      {"12\r", "", 5, 162, "Runtime error 162 at 0001:0003.\r\n"},
      {"12\r", "\n", 4, 161, "Runtime error 161 at 0002:0005.\r\n"},
      {"12\x1a", "3\r\n", 4, 162, "Runtime error 162 at 0001:0003.\r\n"},
      {"", "", 4, 161, "Runtime error 161 at 0002:0005.\r\n"},
      {"", "", 5, 162, "Runtime error 162 at 0001:0003.\r\n"},
  };
  for (const auto& c : cases) {
    const std::string end = c.end_of_block;
    const std::string head = "2\r\n3\r\n2\r\n1";
    std::string input = head;
    input.append(kBlock - head.size() - 2 - end.size(), ' ');
    input += "\r\n" + end;
    input += c.then;
    Fault fault = failure(c.struck, EIO);
    fault.later_read_error = ENXIO;
    const tovik_testing::RunResult r = run_with_fault(input, fault);
    SCOPED_TRACE(escaped(end) + ", then " + escaped(c.then) + ", call " +
                 std::to_string(c.struck));
    EXPECT_EQ(outcome(r), (Outcome{c.status, c.report, ""}));
  }
}

// Reads that bring fewer bytes than asked, as from a pipe, cut lines
// anywhere, also a line that one block's end cuts and the next one's end
// cuts again. The counts are those of whole reads.
TEST(PlatformFaults, ShortReadsReadTheSameNumbers) {
  // Lines of every length and end that the reader takes apart.
  std::string mixed = "3\r\n20\r\n16\r\n";
  for (const char* line :
       {"1\r\n", "2\r", "\n3\r\n", "\r\n4\r\n", " 5\r\n", "6 x\r\n", "0007\r\n",
        "00008\r\n", "9\r\r\n", "$A\r\n", "11\r\n", "12\r", "13\r\n", "14\r\n",
        "+15\r\n", "16\r\n", "17"}) {
    mixed += line;
  }
  // The largest problem: 1000 items of up to three digits.
  const std::string largest =
      tovik_testing::read_file(TOVIK_EXAMPLES "/largest.in");
  const struct {
    const std::string& input;
    const char* answer;
  } inputs[] = {{mixed, "162\r\n"}, {largest, "656359394\r\n"}};
  for (const auto& input : inputs) {
    for (const int bytes : {0, 1, 2, 3, 4, 5, 6, 7, 13, 127}) {
      Fault fault;
      fault.read_bytes_per_call = bytes;
      const tovik_testing::RunResult r = run_with_fault(input.input, fault);
      SCOPED_TRACE(std::to_string(bytes) + " bytes a read");
      EXPECT_EQ(outcome(r), (Outcome{0, "", input.answer}));
    }
  }
}

// A created file that lands on a closed standard stream's number is moved
// above it. When the move fails, its own error is reported, not that of the
// close that follows it.
TEST(PlatformFaults, FailedMoveIsReportedByItsOwnError) {
  // The create lands in standard input's gap; the move fails, and so does
  // the close of the number it landed on, call 2.
  Fault fault = failure(2, EIO);
  fault.move_error = EMFILE;
  const tovik_testing::RunResult r =
      run_with_fault(example_input(), fault, STDIN_FILENO);
  EXPECT_EQ(outcome(r),
            (Outcome{4, "Runtime error 004 at 0001:0001.\r\n", ""}));
}

// Standard output is closed, and /dev/null cannot fill its gap: "tovik.out"
// lands in it and is moved above the streams, and so is "tovik.in", so that
// neither the answer nor a report lands anywhere but where it should.
TEST(PlatformFaults, ClosedStreamWithoutADevNull) {
  // The create, the close of the number it landed on, and the first
  // /dev/null; the input's open, its close, and a second /dev/null.
  Fault fault = failure(3, EACCES);
  fault.second_call = 6;
  fault.second_error = EACCES;
  tovik_testing::RunResult r =
      run_with_fault(example_input(), fault, STDOUT_FILENO);
  EXPECT_EQ(outcome(r), (Outcome{0, "", "104\r\n"}));
  r = run_with_fault("x\r\n", fault, STDOUT_FILENO);
  EXPECT_EQ(outcome(r), (Outcome{106, "", ""}));
  // With standard input closed, the first /dev/null fails, and none is
  // tried again: the next call, the fourth, is the input's open, and it
  // fails too.
  Fault no_second_try = failure(3, ENOENT);
  no_second_try.second_call = 4;
  no_second_try.second_error = EACCES;
  r = run_with_fault(example_input(), no_second_try, STDIN_FILENO);
  EXPECT_EQ(outcome(r),
            (Outcome{5, "Runtime error 005 at 0001:0002.\r\n", ""}));
}

// Emptying by name must neither wait for a reader of a FIFO nor make a
// terminal the process's own. Linux from 6.x on would not give a terminal
// opened for writing only to the process anyway, but other systems do, so
// the flag is looked at where the call is made.
TEST(PlatformFaults, EmptyByNameNeverWaitsNorTakesATerminal) {
  Scratch scratch;
  scratch.write("tovik.out", "104\r\n");
  inject_fault({});
  EXPECT_TRUE(platform_empty_by_name(scratch.path("tovik.out").c_str()));
  const int flags = empty_by_name_flags();
  EXPECT_NE(flags & O_NONBLOCK, 0) << "a FIFO without a reader would block";
  EXPECT_NE(flags & O_NOCTTY, 0) << "a terminal would become the process's";
  EXPECT_NE(flags & O_TRUNC, 0);
  EXPECT_EQ(flags & O_CREAT, 0) << "emptying by name must not make a file";
}

// A plan whose event never comes ends the run with 77, whatever the run
// would have ended with, so that a test of a fault that never came fails.
TEST(FaultBuild, APlanWhoseEventNeverComesEndsWith77) {
  const int past_the_end = example_calls() + 1;
  Fault a_stop_first = failure(1, EACCES);
  a_stop_first.second_call = past_the_end;
  Fault one_empty_fails;
  one_empty_fails.empty_error = EIO;
  one_empty_fails.empty_failures = 1;
  Fault one_empty_by_name_fails;
  one_empty_by_name_fails.empty_by_name_error = EIO;
  one_empty_by_name_fails.empty_by_name_failures = 1;
  Fault a_first_report_write;
  a_first_report_write.report_first_write_bytes = 1;
  Fault an_interrupt_as_the_emptying_begins;
  an_interrupt_as_the_emptying_begins.interrupt_empty = true;
  Fault an_interrupt_as_the_report_begins;
  an_interrupt_as_the_report_begins.interrupt_report = true;
  Fault an_interrupt_past_the_end;
  an_interrupt_past_the_end.interrupt_after_call = past_the_end;
  const struct {
    const char* what;
    Fault fault;
    const char* report;
    std::optional<std::string> out;
  } cases[] = {
      {"a struck call past the end", failure(past_the_end, EIO), "", "104\r\n"},
      {"an interrupting call past the end",
       {.call = past_the_end, .event = Event::kInterrupt},
       "",
       "104\r\n"},
      {"a second call after the stop", a_stop_first,
       "Runtime error 005 at 0001:0001.\r\n", std::nullopt},
      {"one failed empty through the handle", one_empty_fails, "", "104\r\n"},
      {"one failed empty by name", one_empty_by_name_fails, "", "104\r\n"},
      {"the report's first write", a_first_report_write, "", "104\r\n"},
      {"an interrupt as the emptying begins",
       an_interrupt_as_the_emptying_begins, "", "104\r\n"},
      {"an interrupt as the report begins", an_interrupt_as_the_report_begins,
       "", "104\r\n"},
      {"an interrupt after a call past the end", an_interrupt_past_the_end, "",
       "104\r\n"},
  };
  for (const auto& c : cases) {
    const tovik_testing::RunResult r = run_with_fault(example_input(), c.fault);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(outcome(r), (Outcome{77, c.report, c.out}));
  }
}

// A struck call that interrupts, and an interrupt planned after that same
// call, both come with the one SIGINT, so the run ends as an interrupt does.
TEST(FaultBuild, TwoInterruptsPlannedOnOneCallBothCome) {
  Fault fault = {.call = answer_write(), .event = Event::kInterrupt};
  fault.interrupt_after_call = answer_write();
  EXPECT_EQ(outcome(run_with_fault(example_input(), fault)),
            (Outcome{255, "", ""}));
}

// Each plan counts the calls from 1 again, so that a second plan in one
// process strikes the call it names.
TEST(FaultBuild, EachPlanCountsTheCallsFromOne) {
  Scratch scratch;
  scratch.write("tovik.in", "1\r\n");
  const std::string input = scratch.path("tovik.in");
  for (const int plan : {1, 2}) {
    inject_fault(failure(1, EACCES));
    Handle handle = 0;
    const int code = platform_open_input(input.c_str(), &handle);
    if (code == 0) platform_close(handle);
    EXPECT_EQ(code, 5) << "plan " << plan;
  }
  inject_fault({});
}

}  // namespace
}  // namespace tovik
