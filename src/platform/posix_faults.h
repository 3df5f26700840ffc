// Test-only: the fault build's control of the system calls beneath the
// POSIX module (posix_calls.h). The fault build links posix_faults.cc in
// place of posix_calls.cc, so that posix.cc's own code meets the faults,
// and ends the process with kPlanUnmet when a planned fault never came.

#ifndef TOVIK_PLATFORM_POSIX_FAULTS_H_
#define TOVIK_PLATFORM_POSIX_FAULTS_H_

#include <limits.h>

namespace tovik {

// What happens to the struck call.
enum class Event {
  kFailure,     // the call fails with `error`
  kShortWrite,  // the call, a write, stores half of its bytes, or
                // `short_write_bytes` of them
  kInterrupt,   // the call succeeds, and SIGINT arrives right after it
};

// The plan's events (the struck call, the second one, each SIGINT, a
// first write to standard output, and a number of failed empties below
// INT_MAX) must all come before the process ends, or it ends with
// kPlanUnmet; what strikes "every" call is a condition, which may find none.
//
// The calls are counted from 1 at inject_fault(): every open (of the run's
// files, and of /dev/null for a closed standard stream), read, write (of
// the run's files and of standard output) and close, and a call made again
// after an interruption counts again. Emptying, through the handle or by name,
// and moving a descriptor are not counted, nor is the close of what an
// empty by name opened. A close that fails has
// still released its descriptor, as on Linux.
struct Fault {
  int call = 0;  // the struck call; 0: none
  Event event = Event::kFailure;
  int error = 0;
  // How many bytes a kShortWrite stores, when not negative: 0 stores none.
  int short_write_bytes = -1;
  // A later call that fails too, with `second_error`; 0: none.
  int second_call = 0;
  int second_error = 0;
  // Every read after the struck call fails with this errno; 0: none.
  int later_read_error = 0;
  // Every read stores at most this many bytes, when above 0, as a pipe
  // may.
  int read_bytes_per_call = 0;
  // The first `empty_failures` attempts to empty the output through
  // its handle fail with `empty_error`, and the first
  // `empty_by_name_failures` by name with `empty_by_name_error`.
  int empty_error = 0;
  int empty_failures = INT_MAX;
  int empty_by_name_error = 0;
  int empty_by_name_failures = INT_MAX;
  // Moving a descriptor above the standard streams fails with this errno.
  int move_error = 0;
  // Every write to standard output fails with this errno.
  int report_error = 0;
  // Every write to standard output stores at most this many bytes, when
  // not negative: 0 stores none.
  int report_bytes_per_write = -1;
  // The first write to standard output stores at most this many bytes, and
  // the later ones all they are given, when not negative.
  int report_first_write_bytes = -1;
  // SIGINT arrives as the first write to standard output begins.
  bool interrupt_report = false;
  // SIGINT arrives as each empty of the output through its handle
  // begins.
  bool interrupt_empty = false;
  // SIGINT arrives right after this call too, whatever happens to the
  // struck one; 0: never.
  int interrupt_after_call = 0;
};

// Plans `fault` for the calls from now on, in place of any earlier one,
// and counts them from 1 again.
void inject_fault(const Fault& fault);

// Whether every event of the planned fault has come.
bool plan_met();

// The status with which the process ends, whatever its own, when the end
// comes before every event of the plan has (plan_met()), so that a test
// whose fault never came fails rather than passes.
inline constexpr int kPlanUnmet = 77;

// The flags of the last open that empties the output by name since
// inject_fault(), or -1 when there was none.
int empty_by_name_flags();

}  // namespace tovik

#endif  // TOVIK_PLATFORM_POSIX_FAULTS_H_
