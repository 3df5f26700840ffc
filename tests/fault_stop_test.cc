// The fault build's runs of the whole program around its fatal stop: the
// report through short and interrupted writes, and interrupts after each
// call, while the report prints, and between a short write of the answer
// and the stop.

#include <errno.h>
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "platform/posix_faults.h"
#include "testing/child.h"
#include "testing/fault_run.h"
#include "testing/outcome.h"

namespace tovik {
namespace {

using tovik_testing::answer_write;
using tovik_testing::example_calls;
using tovik_testing::example_input;
using tovik_testing::failure;
using tovik_testing::last_call;
using tovik_testing::Outcome;
using tovik_testing::outcome;
using tovik_testing::output_close;
using tovik_testing::run_with_fault;
using enum tovik_testing::Call;

TEST(PlatformFaults, InterruptedReportIsRetried) {
  // Calls 1 to 3 create, open and read; the malformed number stops the run,
  // and call 4 is the report's write.
  const tovik_testing::RunResult r = run_with_fault("x\r\n", failure(4, EINTR));
  EXPECT_EQ(outcome(r),
            (Outcome{106, "Runtime error 106 at 0002:0001.\r\n", ""}));
}

// An interrupt right after any call of a run, the answer's write and the
// closes included, ends it with 255 and no report, and leaves "tovik.out"
// empty.
TEST(PlatformFaults, InterruptAfterAnyCallLeavesNothing) {
  const std::string input = example_input();
  for (int call = 1; call <= example_calls(); ++call) {
    const tovik_testing::RunResult r =
        run_with_fault(input, {.call = call, .event = Event::kInterrupt});
    SCOPED_TRACE("call " + std::to_string(call));
    EXPECT_EQ(outcome(r), (Outcome{255, "", ""}));
  }
}

// An interrupt while the report is printed changes neither the report nor
// the status.
TEST(PlatformFaults, InterruptDuringAFatalStopIsHeldBack) {
  const struct {
    const char* input;
    Fault fault;
    int status;
    std::string report;
  } cases[] = {
      {"x\r\n", {}, 106, "Runtime error 106 at 0002:0001.\r\n"},
      {"4\r\n17\r\n1\r\n6\r\n",
       failure(last_call({"4", "17", "1", "6"}, kClose), EIO), 162,
       "Runtime error 162 at 0001:0004.\r\n"},
  };
  for (auto c : cases) {
    c.fault.interrupt_report = true;
    const tovik_testing::RunResult r = run_with_fault(c.input, c.fault);
    SCOPED_TRACE(c.input);
    EXPECT_EQ(outcome(r), (Outcome{c.status, c.report, ""}));
  }
}

// An interrupt while a fatal stop empties "tovik.out" changes neither the
// report nor the status either: the stop holds interrupts back before it
// empties the file.
TEST(PlatformFaults, InterruptWhileTheStopEmptiesTheOutput) {
  Fault fault;
  fault.interrupt_empty = true;
  const tovik_testing::RunResult r = run_with_fault("x\r\n", fault);
  EXPECT_EQ(outcome(r),
            (Outcome{106, "Runtime error 106 at 0002:0001.\r\n", ""}));
}

// The answer's write stores only part of it, emptying through the handle
// fails, and so does the first emptying by name, while the close succeeds:
// the stop that follows must still empty the file by name, since the file
// holds no whole answer.
TEST(PlatformFaults, PartOfAnAnswerIsEmptiedByNameAtTheStop) {
  Fault fault = {.call = answer_write(), .event = Event::kShortWrite};
  fault.empty_error = EIO;
  fault.empty_by_name_error = EIO;
  fault.empty_by_name_failures = 1;
  const tovik_testing::RunResult r = run_with_fault(example_input(), fault);
  EXPECT_EQ(outcome(r),
            (Outcome{101, "Runtime error 101 at 0001:0004.\r\n", ""}));
}

// Standard output may take only a few bytes at a time, or none, or only
// part of the report at first and then the rest at once, as a pipe, a
// socket or a terminal may: the report then arrives whole and once, with no
// byte from past its end, or the stop ends with its code instead of
// waiting.
TEST(PlatformFaults, ReportThroughShortWrites) {
  const struct {
    int bytes_per_write;
    int first_write_bytes;
    const char* report;
  } cases[] = {
      {1, -1, "Runtime error 106 at 0002:0001.\r\n"},
      {3, -1, "Runtime error 106 at 0002:0001.\r\n"},
      {0, -1, ""},
      {-1, 1, "Runtime error 106 at 0002:0001.\r\n"},
      {-1, 5, "Runtime error 106 at 0002:0001.\r\n"},
      {-1, 20, "Runtime error 106 at 0002:0001.\r\n"},
  };
  for (const auto& c : cases) {
    Fault fault;
    fault.report_bytes_per_write = c.bytes_per_write;
    fault.report_first_write_bytes = c.first_write_bytes;
    const tovik_testing::RunResult r = run_with_fault("x\r\n", fault);
    SCOPED_TRACE(std::to_string(c.bytes_per_write) + " a write, " +
                 std::to_string(c.first_write_bytes) + " at first");
    EXPECT_EQ(outcome(r), (Outcome{106, c.report, ""}));
  }
}

// The answer's write stores only part of it, and an interrupt comes before
// the stop holds interrupts back: right after the write, or once the close
// has succeeded. Either window ends as an interrupt does, with 255, no
// report and "tovik.out" empty; 101 with its report would be as sound, but
// the user asked the run to end, and the interrupt routine runs first.
TEST(PlatformFaults, InterruptBetweenAShortWriteAndTheStop) {
  const struct {
    const char* what;
    int interrupt_after_call;
    int empty_error;
  } cases[] = {
      {"after the write", answer_write(), 0},
      {"after the close", output_close(), 0},
      {"after the close, the file emptied by name", output_close(), EIO},
  };
  for (const auto& c : cases) {
    Fault fault = {.call = answer_write(), .event = Event::kShortWrite};
    fault.interrupt_after_call = c.interrupt_after_call;
    fault.empty_error = c.empty_error;
    const tovik_testing::RunResult r = run_with_fault(example_input(), fault);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(outcome(r), (Outcome{255, "", ""}));
  }
}

// An interrupt once the whole answer is written, before the close, empties
// the file: by name at once when emptying through the handle fails.
TEST(PlatformFaults, InterruptBeforeTheCloseEmptiesTheAnswer) {
  for (const int error : {EIO, EROFS, EACCES}) {
    for (const bool by_name_fails : {false, true}) {
      Fault fault = {.call = answer_write(), .event = Event::kInterrupt};
      fault.empty_error = error;
      if (by_name_fails) fault.empty_by_name_error = error;
      const tovik_testing::RunResult r = run_with_fault(example_input(), fault);
      SCOPED_TRACE("errno " + std::to_string(error) +
                   (by_name_fails ? ", by name too" : ""));
      // Only when every way fails does the answer stay.
      EXPECT_EQ(outcome(r), (Outcome{255, "", by_name_fails ? "104\r\n" : ""}));
    }
  }
}

}  // namespace
}  // namespace tovik
