// A fatal stop's instants, from its first instruction to its exit, each
// reached by single steps under ptrace: the stop holds interrupts back
// before any of its work and never lets them through again, and an
// interrupt after the hold changes neither its report nor its status.
// x86-64 Linux only, where the steps and the registers are known.

#include <gtest/gtest.h>

#if defined(__x86_64__) && defined(__linux__)

#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/ptrace.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_faults.h"
#include "solver/solver.h"
#include "testing/child.h"
#include "testing/outcome.h"
#include "testing/scratch.h"
#include "textio/stop.h"

namespace tovik {
namespace {

using tovik_testing::Outcome;
using tovik_testing::outcome;
using tovik_testing::RunResult;

// The status of a child that may not be traced.
constexpr int kNotTraceable = 78;

// Why the steps of the stop cannot be counted in this build, or nullptr:
// a sanitizer's own code runs inside the stop, and its steps differ from
// one run to the next; a coverage build writes out its counts as the stop
// ends, millions of steps.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOVIK_ADDRESS_SANITIZER
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(TOVIK_ADDRESS_SANITIZER)
constexpr const char* kUncountable = "a sanitizer's own code runs in the stop";
#elif defined(TOVIK_COVERAGE)
constexpr const char* kUncountable =
    "a coverage build writes out its counts as the stop ends";
#else
constexpr const char* kUncountable = nullptr;
#endif

// Whether SIGINT is among the blocked signals of process `pid`.
bool interrupts_held(pid_t pid) {
  const std::string status =
      tovik_testing::read_file("/proc/" + std::to_string(pid) + "/status");
  const size_t at = status.find("SigBlk:");
  if (at == std::string::npos) return false;
  const uint64_t blocked = strtoull(status.c_str() + at + 7, nullptr, 16);
  return (blocked >> (SIGINT - 1) & 1) != 0;
}

// Waits for the traced `pid` to stop, and gives false when it ended.
bool wait_stop(pid_t pid) {
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFSTOPPED(status);
}

// Lets the traced child `pid`, stopped at its start, run on to `entry`,
// where it stops again as it would have run its first instruction. Gives
// false when it ends first.
bool run_to(pid_t pid, uintptr_t entry) {
  errno = 0;
  const long word = ptrace(PTRACE_PEEKTEXT, pid, entry, nullptr);
  if (errno != 0) return false;
  const long trap = (word & ~0xFFL) | 0xCC;  // int3
  if (ptrace(PTRACE_POKETEXT, pid, entry, trap) != 0 ||
      ptrace(PTRACE_CONT, pid, nullptr, nullptr) != 0 || !wait_stop(pid)) {
    return false;
  }
  user_regs_struct regs = {};
  if (ptrace(PTRACE_GETREGS, pid, nullptr, &regs) != 0 ||
      regs.rip != entry + 1) {
    return false;
  }
  regs.rip = entry;
  return ptrace(PTRACE_POKETEXT, pid, entry, word) == 0 &&
         ptrace(PTRACE_SETREGS, pid, nullptr, &regs) == 0;
}

// A run whose child stops at its start for the tracer, then runs `body`
// in its scratch folder, with SIGINT as the program finds it from a
// terminal. When the child may not be traced, it ends with kNotTraceable.
template <typename Body>
tovik_testing::Child start_traced(const tovik_testing::Scratch& scratch,
                                  Body body) {
  const tovik_testing::Child child = tovik_testing::start_child(scratch, [&] {
    if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(kNotTraceable);
    signal(SIGINT, SIG_DFL);
    raise(SIGSTOP);
    body();
  });
  if (child.pid > 0 && !wait_stop(child.pid)) return {-1, child.report_fd};
  return child;
}

// The program's run on "x", whose malformed pick count stops it with 106
// while "tovik.out" is open.
void run_on_malformed_input() {
  inject_fault({});
  platform_exit(run());
}

struct Instant {
  bool reached;   // the child came to the instant before it ended
  RunResult run;  // what the run left
};

// Runs the program on "x" to the entry of the fatal stop, takes `steps`
// single steps past it, interrupts it there and lets it end.
Instant interrupt_after(int steps) {
  tovik_testing::Scratch scratch;
  scratch.write("tovik.in", "x\r\n");
  tovik_testing::Child child = start_traced(scratch, run_on_malformed_input);
  bool reached = child.pid > 0 &&
                 run_to(child.pid, reinterpret_cast<uintptr_t>(&fatal_stop));
  for (int step = 0; reached && step < steps; ++step) {
    reached = ptrace(PTRACE_SINGLESTEP, child.pid, nullptr, nullptr) == 0 &&
              wait_stop(child.pid);
  }
  if (reached) {
    kill(child.pid, SIGINT);
    ptrace(PTRACE_DETACH, child.pid, nullptr, nullptr);
  } else if (child.pid > 0) {
    kill(child.pid, SIGKILL);
  }
  return {reached, tovik_testing::finish(scratch, child)};
}

// What single steps from `entry` to the exit show of a child's mask.
struct Trace {
  bool traceable = true;  // false: the system lets no test trace
  int hold = -1;          // steps until SIGINT is held back; -1: never
  int steps = 0;          // steps until the exit
  bool let_go = false;    // SIGINT was let through again after the hold
};

// Runs `body` in a traced child holding `input`, and steps it from the
// entry of `entry` to its end.
template <typename Body>
Trace trace(uintptr_t entry, const std::string& input, Body body) {
  tovik_testing::Scratch scratch;
  scratch.write("tovik.in", input);
  tovik_testing::Child child = start_traced(scratch, body);
  Trace t;
  if (child.pid > 0 && run_to(child.pid, entry)) {
    for (;;) {
      const bool held = interrupts_held(child.pid);
      if (held && t.hold < 0) t.hold = t.steps;
      if (!held && t.hold >= 0) t.let_go = true;
      if (ptrace(PTRACE_SINGLESTEP, child.pid, nullptr, nullptr) != 0 ||
          !wait_stop(child.pid)) {
        break;
      }
      ++t.steps;
    }
  }
  t.traceable = tovik_testing::finish(scratch, child).status != kNotTraceable;
  return t;
}

// The hold of interrupts itself, called by a pointer that the compiler
// cannot see through.
void (*volatile g_hold)() = platform_hold_interrupts;

// The hold made a second time, from a function of the test's own whose
// steps are counted from its entry: the first hold, undone, has bound the
// C library's functions, as the run's start binds them before any stop.
[[gnu::noinline]] void hold_again() {
  g_hold();
  _exit(0);
}

void hold_alone() {
  g_hold();
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_UNBLOCK, &interrupt, nullptr);
  hold_again();
}

// The stop's first work is to hold interrupts back: it gets there in the
// steps of the hold alone and of its own entry, where formatting the report
// alone takes hundreds; and it never lets them through again.
TEST(FatalStop, HoldsInterruptsBackBeforeAnyOfItsWork) {
  if (kUncountable != nullptr) GTEST_SKIP() << kUncountable;
  const Trace alone =
      trace(reinterpret_cast<uintptr_t>(&hold_again), "", hold_alone);
  if (!alone.traceable) GTEST_SKIP() << "ptrace is not allowed here";
  ASSERT_GT(alone.hold, 0);
  const Trace stop = trace(reinterpret_cast<uintptr_t>(&fatal_stop), "x\r\n",
                           run_on_malformed_input);
  constexpr int kEntrySteps = 24;
  EXPECT_GT(stop.hold, 0);
  EXPECT_LE(stop.hold, alone.hold + kEntrySteps)
      << "the hold alone takes " << alone.hold << " steps";
  EXPECT_FALSE(stop.let_go);
}

// Before the hold, an interrupt ends the run as an interrupt does; from
// the hold on, at each instant tried up to the exit, the stop ends with its
// own report and status. "tovik.out" is empty either way. The instants are
// the edges of the hold, the first and the last, and every 97th step
// between: what the mask holds at each step is the test above.
TEST(FatalStop, AnInterruptAtTheStopsInstants) {
  if (kUncountable != nullptr) GTEST_SKIP() << kUncountable;
  const Trace stop = trace(reinterpret_cast<uintptr_t>(&fatal_stop), "x\r\n",
                           run_on_malformed_input);
  if (!stop.traceable) GTEST_SKIP() << "ptrace is not allowed here";
  ASSERT_GT(stop.hold, 0);
  std::vector<int> instants = {0, stop.hold - 1, stop.hold, stop.hold + 1,
                               stop.steps - 1};
  for (int steps = 97; steps < stop.steps; steps += 97) {
    instants.push_back(steps);
  }
  for (const int steps : instants) {
    const Instant at = interrupt_after(steps);
    SCOPED_TRACE("interrupted after " + std::to_string(steps) + " steps");
    ASSERT_TRUE(at.reached);
    EXPECT_EQ(outcome(at.run),
              steps < stop.hold
                  ? (Outcome{255, "", ""})
                  : (Outcome{106, "Runtime error 106 at 0002:0001.\r\n", ""}));
  }
}

}  // namespace
}  // namespace tovik

#endif
