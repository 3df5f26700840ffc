// Test-only: the system calls beneath the POSIX module, each counted and
// failed on purpose when inject_fault() says so, and otherwise handed to
// the system as posix_calls.cc hands it, with the caller's own flags and
// mode; and the end of the process, which tells whether the plan came.
// Linked into the fault build in place of posix_calls.cc.

#include "platform/posix_faults.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <unistd.h>

#include "platform/posix_calls.h"

namespace tovik {
namespace {

enum class Injected { kNothing, kFailure, kShortWrite, kInterrupt };

// Which of the plan's events have come so far.
struct Met {
  bool call;                  // the struck call was made
  bool second_call;           // and the second one
  bool report_write;          // a write to standard output was made
  bool interrupt_report;      // SIGINT came as the report began
  bool interrupt_empty;       // SIGINT came as an empty began
  bool interrupt_after_call;  // SIGINT came after interrupt_after_call
};

Fault g_fault = {};
Met g_met = {};
int g_calls = 0;  // the counted calls so far
int g_empty_failures_left = 0;
int g_empty_by_name_failures_left = 0;
int g_empty_by_name_fd = -1;  // open from an empty by name until closed
int g_empty_by_name_flags = -1;

// Counts one call and gives what happens to it. A failure sets errno.
Injected next_call() {
  ++g_calls;
  if (g_calls == g_fault.second_call) {
    g_met.second_call = true;
    errno = g_fault.second_error;
    return Injected::kFailure;
  }
  if (g_calls != g_fault.call) return Injected::kNothing;
  switch (g_fault.event) {
    case Event::kShortWrite:
      g_met.call = true;
      return Injected::kShortWrite;
    case Event::kInterrupt:
      return Injected::kInterrupt;  // met once after_call() raises it
    case Event::kFailure:
      break;
  }
  g_met.call = true;
  errno = g_fault.error;
  return Injected::kFailure;
}

// Raises SIGINT for a planned event, and marks the event as come.
void interrupt(bool& came) {
  came = true;
  raise(SIGINT);
}

// Raises the planned interrupt once the call it follows has returned. One
// SIGINT serves both events when a plan puts them on the same call.
void after_call(Injected injected) {
  const bool after = g_calls == g_fault.interrupt_after_call;
  const bool struck = injected == Injected::kInterrupt;
  if (!after && !struck) return;
  g_met.interrupt_after_call = g_met.interrupt_after_call || after;
  g_met.call = g_met.call || struck;
  raise(SIGINT);
}

// Gives true, with errno set to `error`, while `failures_left` lasts.
bool fails(int error, int& failures_left) {
  if (error == 0 || failures_left == 0) return false;
  --failures_left;
  errno = error;
  return true;
}

// Whether the planned failures of an empty have all come: a count
// below INT_MAX is an event, and INT_MAX is a condition on every attempt.
bool failures_met(int error, int failures, int failures_left) {
  return error == 0 || failures == INT_MAX || failures_left == 0;
}

// Gives true, with errno set, when this write to standard output must fail;
// raises the planned interrupt as the first one begins.
bool report_write_fails(int fd) {
  if (fd != STDOUT_FILENO) return false;
  if (g_fault.interrupt_report && !g_met.interrupt_report) {
    interrupt(g_met.interrupt_report);
  }
  if (g_fault.report_error == 0) return false;
  errno = g_fault.report_error;
  return true;
}

}  // namespace

void inject_fault(const Fault& fault) {
  g_fault = fault;
  g_met = {};
  g_calls = 0;
  g_empty_failures_left = fault.empty_failures;
  g_empty_by_name_failures_left = fault.empty_by_name_failures;
  g_empty_by_name_fd = -1;
  g_empty_by_name_flags = -1;
}

bool plan_met() {
  const Fault& f = g_fault;
  const Met& m = g_met;
  return (f.call == 0 || m.call) && (f.second_call == 0 || m.second_call) &&
         failures_met(f.empty_error, f.empty_failures, g_empty_failures_left) &&
         failures_met(f.empty_by_name_error, f.empty_by_name_failures,
                      g_empty_by_name_failures_left) &&
         (f.report_first_write_bytes < 0 || m.report_write) &&
         (!f.interrupt_report || m.interrupt_report) &&
         (!f.interrupt_empty || m.interrupt_empty) &&
         (f.interrupt_after_call == 0 || m.interrupt_after_call);
}

int empty_by_name_flags() { return g_empty_by_name_flags; }

int sys_open(const char* name, int flags, int mode) {
  const Injected injected = next_call();
  if (injected == Injected::kFailure) return -1;
  const int fd = ::openat(AT_FDCWD, name, flags, mode);
  after_call(injected);
  return fd;
}

int sys_open_to_empty(const char* name, int flags) {
  g_empty_by_name_flags = flags;
  if (fails(g_fault.empty_by_name_error, g_empty_by_name_failures_left)) {
    return -1;
  }
  g_empty_by_name_fd = ::openat(AT_FDCWD, name, flags);
  return g_empty_by_name_fd;
}

int sys_dup_above(int fd, int lowest) {
  if (g_fault.move_error != 0) {
    errno = g_fault.move_error;
    return -1;
  }
  return ::fcntl(fd, F_DUPFD_CLOEXEC, lowest);
}

long sys_read(int fd, uint8_t* buffer, int length) {
  const bool after_the_fault = g_met.call;
  const Injected injected = next_call();
  if (injected == Injected::kFailure) return -1;
  if (after_the_fault && g_fault.later_read_error != 0) {
    errno = g_fault.later_read_error;
    return -1;
  }
  if (g_fault.read_bytes_per_call > 0 && length > g_fault.read_bytes_per_call) {
    length = g_fault.read_bytes_per_call;
  }
  const long n = ::read(fd, buffer, static_cast<size_t>(length));
  after_call(injected);
  return n;
}

long sys_write(int fd, const uint8_t* buffer, int length) {
  const Injected injected = next_call();
  if (injected == Injected::kFailure || report_write_fails(fd)) return -1;
  if (injected == Injected::kShortWrite) {
    length =
        g_fault.short_write_bytes >= 0 ? g_fault.short_write_bytes : length / 2;
  }
  if (fd == STDOUT_FILENO) {
    if (g_fault.report_bytes_per_write >= 0 &&
        length > g_fault.report_bytes_per_write) {
      length = g_fault.report_bytes_per_write;
    }
    if (!g_met.report_write && g_fault.report_first_write_bytes >= 0 &&
        length > g_fault.report_first_write_bytes) {
      length = g_fault.report_first_write_bytes;
    }
    g_met.report_write = true;
  }
  const long n =
      length == 0 ? 0 : ::write(fd, buffer, static_cast<size_t>(length));
  after_call(injected);
  return n;
}

int sys_close(int fd) {
  // The descriptor is released whatever the fault, as Linux releases it
  // even when close() reports an error. Closing what an empty by name
  // opened is part of that empty, which is not counted.
  const int result = ::close(fd);
  if (fd == g_empty_by_name_fd) {
    g_empty_by_name_fd = -1;
    return result;
  }
  const Injected injected = next_call();
  if (injected == Injected::kFailure) return -1;
  after_call(injected);
  return result;
}

int sys_truncate(int fd) {
  if (g_fault.interrupt_empty) interrupt(g_met.interrupt_empty);
  if (fails(g_fault.empty_error, g_empty_failures_left)) return -1;
  return ::ftruncate(fd, 0);
}

void sys_exit(int status) { ::_exit(plan_met() ? status : kPlanUnmet); }

}  // namespace tovik
