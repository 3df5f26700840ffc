// Test-only: the system calls beneath the POSIX module, each counted and
// failed on purpose when inject_fault() says so, and otherwise handed to
// the system. Linked into the fault build in place of posix_calls.cc.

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

Fault g_fault = {};
int g_calls_left = 0;  // counted calls until the fault; 0 when none is due
bool g_fired = false;
int g_truncate_failures_left = 0;
bool g_report_interrupted = false;

// Counts one call and gives what happens to it. A failure sets errno.
Injected next_call() {
  if (g_calls_left == 0 || --g_calls_left != 0) return Injected::kNothing;
  g_fired = true;
  switch (g_fault.event) {
    case Event::kShortWrite:
      return Injected::kShortWrite;
    case Event::kInterrupt:
      return Injected::kInterrupt;
    case Event::kFailure:
      break;
  }
  errno = g_fault.error;
  return Injected::kFailure;
}

// Raises the planned interrupt once the call it follows has returned.
void after_call(Injected injected) {
  if (injected == Injected::kInterrupt) raise(SIGINT);
}

// Gives true, with errno set, when this attempt to truncate must fail.
bool truncate_fails() {
  if (g_fault.truncate_error == 0 || g_truncate_failures_left == 0) {
    return false;
  }
  --g_truncate_failures_left;
  errno = g_fault.truncate_error;
  return true;
}

// Gives true, with errno set, when this write to standard output must fail;
// raises the planned interrupt as the first one begins.
bool report_write_fails(int fd) {
  if (fd != STDOUT_FILENO) return false;
  if (g_fault.interrupt_report && !g_report_interrupted) {
    g_report_interrupted = true;
    raise(SIGINT);
  }
  if (g_fault.report_error == 0) return false;
  errno = g_fault.report_error;
  return true;
}

}  // namespace

void inject_fault(const Fault& fault) {
  g_fault = fault;
  g_calls_left = fault.call;
  g_fired = false;
  g_truncate_failures_left = fault.truncate_failures;
  g_report_interrupted = false;
}

bool fault_fired() { return g_fired; }

int sys_open(const char* name, int flags) {
  const Injected injected = next_call();
  if (injected == Injected::kFailure) return -1;
  const int fd = ::openat(AT_FDCWD, name, flags, 0666);
  after_call(injected);
  return fd;
}

int sys_truncate_by_name(const char* name, int flags) {
  if (truncate_fails()) return -1;
  const int fd = ::openat(AT_FDCWD, name, flags);
  if (fd < 0) return -1;
  ::close(fd);
  return 0;
}

int sys_dup_above(int fd, int lowest) {
  return ::fcntl(fd, F_DUPFD_CLOEXEC, lowest);
}

long sys_read(int fd, uint8_t* buffer, int length) {
  const Injected injected = next_call();
  if (injected == Injected::kFailure) return -1;
  const long n = ::read(fd, buffer, static_cast<size_t>(length));
  after_call(injected);
  return n;
}

long sys_write(int fd, const uint8_t* buffer, int length) {
  const Injected injected = next_call();
  if (injected == Injected::kFailure || report_write_fails(fd)) return -1;
  if (injected == Injected::kShortWrite) length /= 2;
  const long n = ::write(fd, buffer, static_cast<size_t>(length));
  after_call(injected);
  return n;
}

int sys_close(int fd) {
  // The descriptor is released whatever the fault, as Linux releases it
  // even when close() reports an error.
  const int result = ::close(fd);
  const Injected injected = next_call();
  if (injected == Injected::kFailure) return -1;
  after_call(injected);
  return result;
}

int sys_truncate(int fd) {
  if (truncate_fails()) return -1;
  return ::ftruncate(fd, 0);
}

}  // namespace tovik
