// The Windows program under injected faults, run under wine from the build
// machine: tovik_fault_runs.exe (tests/windows_fault_main.cc) fails each
// Win32 call of a run in turn, cuts the answer's write short, or starts
// without a standard output, and writes the calls it made, with every flag
// of each opening, to standard error. Each run's status, report,
// "tovik.out" and calls are held against what is written out here.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "testing/child.h"
#include "testing/outcome.h"
#include "testing/report.h"
#include "testing/scratch.h"

namespace {

using tovik_testing::Outcome;
using tovik_testing::outcome;
using tovik_testing::report;
using tovik_testing::RunResult;
using tovik_testing::Scratch;

// The worked example, which a run reads in one block.
constexpr char kExample[] = "4\r\n17\r\n6\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n";

struct FaultRun {
  RunResult run;
  std::string calls;  // what the run wrote to standard error
};

// Runs tovik_fault_runs.exe with `arguments` in a fresh folder holding
// `input` as "tovik.in".
FaultRun run_fault(const std::vector<std::string>& arguments,
                   const std::string& input = kExample) {
  Scratch scratch;
  scratch.write("tovik.in", input);
  const std::string calls = scratch.path("calls");
  const tovik_testing::Child child = tovik_testing::start_child(scratch, [&] {
    const int fd = open(calls.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, STDERR_FILENO);
    for (int other = STDERR_FILENO + 1; other < 1024; ++other) close(other);
    std::vector<const char*> argv = {TOVIK_EMULATOR, TOVIK_FAULT_RUNS};
    for (const std::string& argument : arguments) {
      argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    execv(TOVIK_EMULATOR, const_cast<char* const*>(argv.data()));
  });
  FaultRun result{tovik_testing::finish(scratch, child), ""};
  result.calls = scratch.read("calls");
  return result;
}

// The calls that every run on the worked example begins with.
const std::string kOpenings =
    "CreateFileW tovik.out access=40000000 share=3 disposition=2 "
    "attributes=80\n"  // GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       // CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL
    "CreateFileW tovik.in access=80000000 share=3 disposition=3 "
    "attributes=80\n";  // GENERIC_READ, OPEN_EXISTING
// Emptying "tovik.out" by name: GENERIC_WRITE, TRUNCATE_EXISTING.
const std::string kEmptyByName =
    "CreateFileW tovik.out access=40000000 share=3 disposition=5 "
    "attributes=80\n"
    "CloseHandle empty\n";

// Each call of a run on the worked example fails in turn with a device's
// failure, a full disk and a denial; each gives its code at its place, and
// leaves "tovik.out" empty once it exists, by name after its close failed.
TEST(WindowsFaults, EveryCallOfARunFailsCleanly) {
  const struct {
    const char* call;
    const char* place;
  } calls[] = {
      {"CreateFileW tovik.out", "0001:0001"},
      {"CreateFileW tovik.in", "0001:0002"},
      {"ReadFile", "0002:0001"},
      {"CloseHandle tovik.in", "0001:0003"},
      {"WriteFile tovik.out", "0001:0004"},
      {"CloseHandle tovik.out", "0001:0004"},
  };
  const struct {
    const char* error;
    int status;
  } errors[] = {
      {"31", 162},   // ERROR_GEN_FAILURE
      {"112", 101},  // ERROR_DISK_FULL
      {"5", 5},      // ERROR_ACCESS_DENIED
  };
  for (int i = 0; i < 6; ++i) {
    for (const auto& error : errors) {
      const FaultRun r = run_fault({std::to_string(i + 1), error.error});
      SCOPED_TRACE(std::string(calls[i].call) + " fails with " + error.error);
      EXPECT_EQ(
          outcome(r.run),
          (Outcome{error.status, report(error.status, calls[i].place),
                   i == 0 ? std::nullopt : std::optional<std::string>("")}));
    }
  }
}

// A write of the answer that stores any part of it, down to nothing, is a
// full disk, and leaves "tovik.out" empty, through its handle.
TEST(WindowsFaults, WriteShortByAnyLengthLeavesNothingBehind) {
  for (int stored = 0; stored <= 4; ++stored) {
    const FaultRun r = run_fault({"5", "0", std::to_string(stored)});
    SCOPED_TRACE(std::to_string(stored) + " bytes stored");
    EXPECT_EQ(outcome(r.run),
              (Outcome{101, "Runtime error 101 at 0001:0004.\r\n", ""}));
  }
}

// A run whose struck call never comes ends with 77, not with its own 0.
TEST(WindowsFaults, APlanWhoseCallNeverComesEndsWith77) {
  const FaultRun r = run_fault({"7", "31"});
  EXPECT_EQ(outcome(r.run), (Outcome{77, "", "104\r\n"}));
}

// The whole sequence of calls of a few runs, with every flag of each
// opening: a changed flag, an added call or a missing one fails it.
TEST(WindowsFaults, CallsOfWholeRuns) {
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    const char* input;
    int status;
    const char* report;
    const char* out;
    std::string calls;
  } cases[] = {
      {"an ordinary run",
       {},
       kExample,
       0,
       "",
       "104\r\n",
       kOpenings + "ReadFile in 128\n"
                   "CloseHandle in\n"
                   "WriteFile out 5\n"
                   "CloseHandle out\n"
                   "ExitProcess 0\n"},
      {"the close of tovik.out fails",
       {"6", "31"},
       kExample,
       162,
       "Runtime error 162 at 0001:0004.\r\n",
       "",
       kOpenings +
           "ReadFile in 128\n"
           "CloseHandle in\n"
           "WriteFile out 5\n"
           "CloseHandle out\n" +
           kEmptyByName +
           "GetStdHandle\n"
           "WriteFile stdout 33\n"
           "ExitProcess 162\n"},
      // The empty by name comes at once, before the handle is released.
      {"the answer's write fails, and so does the empty through the handle",
       {"5", "31", "-1", "0", "31"},
       kExample,
       162,
       "Runtime error 162 at 0001:0004.\r\n",
       "",
       kOpenings +
           "ReadFile in 128\n"
           "CloseHandle in\n"
           "WriteFile out 5\n"
           "SetFilePointerEx out\n"
           "SetEndOfFile out\n" +
           kEmptyByName +
           "CloseHandle out\n"
           "GetStdHandle\n"
           "WriteFile stdout 33\n"
           "ExitProcess 162\n"},
      // Without a standard output the report is lost, and nothing is
      // written in its place; the status stays.
      {"a stop without a standard output",
       {"0", "0", "-1", "1"},
       "x\r\n",
       106,
       "",
       "",
       kOpenings + "ReadFile in 128\n"
                   "SetFilePointerEx out\n"
                   "SetEndOfFile out\n"
                   "GetStdHandle\n"
                   "ExitProcess 106\n"},
  };
  for (const auto& c : cases) {
    const FaultRun r = run_fault(c.arguments, c.input);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(outcome(r.run), (Outcome{c.status, c.report, c.out}));
    EXPECT_EQ(r.calls, c.calls);
  }
}

}  // namespace
