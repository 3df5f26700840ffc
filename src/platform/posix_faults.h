// Test-only: the fault build's control of the system calls beneath the
// POSIX module (posix_calls.h). The fault build links posix_faults.cc in
// place of posix_calls.cc, so that posix.cc's own code meets the faults.

#ifndef TOVIK_PLATFORM_POSIX_FAULTS_H_
#define TOVIK_PLATFORM_POSIX_FAULTS_H_

#include <limits.h>

namespace tovik {

// What happens to the struck call.
enum class Event {
  kFailure,     // the call fails with `error`
  kShortWrite,  // the call, a write, stores half of its bytes
  kInterrupt,   // the call succeeds, and SIGINT arrives right after it
};

// Counting from 1 at the next open, read, write or close (of the run's
// files and of standard output; a call made again after an interruption
// counts again), call number `call` meets `event`. A close that fails has
// still released its descriptor, as on Linux. Truncating, by handle or by
// name, and moving a descriptor are not counted.
struct Fault {
  int call = 0;  // 0: no call is struck
  Event event = Event::kFailure;
  int error = 0;
  // The first `truncate_failures` attempts to truncate a file fail with
  // `truncate_error`.
  int truncate_error = 0;
  int truncate_failures = INT_MAX;
  // Every write to standard output fails with this errno.
  int report_error = 0;
  // SIGINT arrives as the first write to standard output begins.
  bool interrupt_report = false;
};

// Plans `fault` for the calls from now on, in place of any earlier one.
void inject_fault(const Fault& fault);

// Whether the planned call has happened yet.
bool fault_fired();

}  // namespace tovik

#endif  // TOVIK_PLATFORM_POSIX_FAULTS_H_
