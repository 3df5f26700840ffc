#include "textio/platform.h"

// errno is set by the fault build only.
#include <errno.h>  // IWYU pragma: keep
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stddef.h>
#include <unistd.h>

namespace tovik {
inline namespace TOVIK_PLATFORM_BUILD {
#ifdef TOVIK_PLATFORM_FAULTS
namespace {

enum class Injected { kNothing, kFailure, kShortWrite };

Fault g_fault = {};
int g_calls_left = 0;  // file calls until the fault; 0 when none is planned
bool g_fired = false;

// Counts one file call and gives what happens to it. A failure sets errno.
Injected next_call() {
  if (g_calls_left == 0 || --g_calls_left != 0) return Injected::kNothing;
  g_fired = true;
  if (g_fault.short_write) return Injected::kShortWrite;
  errno = g_fault.error;
  return Injected::kFailure;
}

}  // namespace

void inject_fault(const Fault& fault) {
  g_fault = fault;
  g_calls_left = fault.call;
  g_fired = false;
}

bool fault_fired() { return g_fired; }
#endif

// In the fault build, each file call first asks next_call() whether to fail.

int platform_open(const char* name, int flags) {
#ifdef TOVIK_PLATFORM_FAULTS
  if (next_call() != Injected::kNothing) return -1;
#endif
  // openat() rather than open(): musl's open() follows an O_CLOEXEC open
  // with an fcntl() for kernels older than 2.6.23, one system call more for
  // each file.
  return ::openat(AT_FDCWD, name, flags, 0666);
}

long platform_read(int handle, uint8_t* buffer, int length) {
#ifdef TOVIK_PLATFORM_FAULTS
  if (next_call() != Injected::kNothing) return -1;
#endif
  return ::read(handle, buffer, static_cast<size_t>(length));
}

long platform_write(int handle, const uint8_t* buffer, int length) {
#ifdef TOVIK_PLATFORM_FAULTS
  const Injected injected = next_call();
  if (injected == Injected::kFailure) return -1;
  if (injected == Injected::kShortWrite) length /= 2;
#endif
  return ::write(handle, buffer, static_cast<size_t>(length));
}

int platform_close(int handle) {
  // The handle is released whatever the fault, as Linux releases it even
  // when close() reports an error.
  const int result = ::close(handle);
#ifdef TOVIK_PLATFORM_FAULTS
  if (next_call() != Injected::kNothing) return -1;
#endif
  return result;
}

void platform_empty_file(const char* name) {
  // Nothing can be reported at this point, and the stop goes on either way.
  (void)::truncate(name, 0);
}

void platform_prepare_process(void (*on_interrupt)(int)) {
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);

  // An interrupt that the caller chose to ignore (a background job) stays
  // ignored, as it does for any well-behaved Unix tool.
  struct sigaction inherited = {};
  sigaction(SIGINT, nullptr, &inherited);
  if (inherited.sa_handler != SIG_IGN) {
    action.sa_handler = on_interrupt;
    sigaction(SIGINT, &action, nullptr);
  }

  // Without this, a file-size limit or a vanished reader of standard output
  // would kill the process by a signal, and its status would no longer say
  // what failed. A blocked SIGXFSZ or SIGPIPE stays pending and the write
  // fails with EFBIG or EPIPE, as if the signal were ignored; one call
  // blocks both, where ignoring takes one call each.
  sigset_t held_back;
  sigemptyset(&held_back);
  sigaddset(&held_back, SIGXFSZ);
  sigaddset(&held_back, SIGPIPE);
  sigprocmask(SIG_BLOCK, &held_back, nullptr);

  // One poll() finds every closed standard stream: it marks a number that
  // is not open with POLLNVAL. open() takes the lowest free number, so each
  // closed stream, taken in order, is filled by the next open().
  struct pollfd streams[] = {
      {STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
  if (::poll(streams, 3, 0) < 0) return;
  for (const struct pollfd& stream : streams) {
    if ((stream.revents & POLLNVAL) != 0 && ::open("/dev/null", O_RDWR) < 0) {
      break;
    }
  }
}

#ifdef TOVIK_COVERAGE
extern "C" int __llvm_profile_write_file();
#endif

void platform_exit(int status) {
#ifdef TOVIK_COVERAGE
  __llvm_profile_write_file();
#endif
  _exit(status);
}

}  // namespace TOVIK_PLATFORM_BUILD
}  // namespace tovik
