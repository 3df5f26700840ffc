// The POSIX module of the platform layer: files, standard output, signals
// and the end of the process over POSIX calls, and the one mapping of errno
// onto the program's codes. Built a second time as the fault build, which
// makes a chosen file call fail.

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <unistd.h>

#include "platform/platform.h"

namespace tovik {
inline namespace TOVIK_PLATFORM_BUILD {
namespace {

#ifdef TOVIK_PLATFORM_FAULTS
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
#endif

// The system calls themselves, one attempt each. In the fault build each
// first asks next_call() whether to fail.

int open_once(const char* name, int flags) {
#ifdef TOVIK_PLATFORM_FAULTS
  if (next_call() != Injected::kNothing) return -1;
#endif
  // openat() rather than open(): musl's open() follows an O_CLOEXEC open
  // with an fcntl() for kernels older than 2.6.23, one system call more for
  // each file.
  return ::openat(AT_FDCWD, name, flags | O_CLOEXEC, 0666);
}

long read_once(int fd, uint8_t* buffer, int length) {
#ifdef TOVIK_PLATFORM_FAULTS
  if (next_call() != Injected::kNothing) return -1;
#endif
  return ::read(fd, buffer, static_cast<size_t>(length));
}

long write_once(int fd, const uint8_t* buffer, int length) {
#ifdef TOVIK_PLATFORM_FAULTS
  const Injected injected = next_call();
  if (injected == Injected::kFailure) return -1;
  if (injected == Injected::kShortWrite) length /= 2;
#endif
  return ::write(fd, buffer, static_cast<size_t>(length));
}

int close_once(int fd) {
  // The descriptor is released whatever the fault, as Linux releases it
  // even when close() reports an error.
  const int result = ::close(fd);
#ifdef TOVIK_PLATFORM_FAULTS
  if (next_call() != Injected::kNothing) return -1;
#endif
  return result;
}

// Repeats a system call for as long as a signal interrupts it.
template <typename Call>
auto retry_on_interrupt(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

int open_file(const char* name, int flags, SystemCall call, Handle* handle) {
  const int fd = retry_on_interrupt([&] { return open_once(name, flags); });
  if (fd < 0) return posix_error_code(errno, call);
  *handle = fd;
  return 0;
}

void (*g_on_interrupt)() = nullptr;

void interrupted(int) { g_on_interrupt(); }

}  // namespace

#ifdef TOVIK_PLATFORM_FAULTS
void inject_fault(const Fault& fault) {
  g_fault = fault;
  g_calls_left = fault.call;
  g_fired = false;
}

bool fault_fired() { return g_fired; }
#endif

int posix_error_code(int err, SystemCall call) {
  switch (err) {
    case ENOENT:
      return call == SystemCall::kCreateOutput ? 3 : 2;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return 5;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;
    case EROFS:
      return 150;
    case ENXIO:
    case ENODEV:
      return 152;
    case EIO:
      if (call == SystemCall::kWrite) return 160;
      if (call == SystemCall::kRead) return 161;
      return 162;
    default:
      return err;
  }
}

int platform_create_output(const char* name, Handle* handle) {
  return open_file(name, O_WRONLY | O_CREAT | O_TRUNC,
                   SystemCall::kCreateOutput, handle);
}

int platform_open_input(const char* name, Handle* handle) {
  return open_file(name, O_RDONLY, SystemCall::kOpenInput, handle);
}

int platform_read(Handle handle, uint8_t* buffer, int length, int* count) {
  const long n = retry_on_interrupt(
      [&] { return read_once(static_cast<int>(handle), buffer, length); });
  if (n < 0) return posix_error_code(errno, SystemCall::kRead);
  *count = static_cast<int>(n);
  return 0;
}

int platform_write(Handle handle, const uint8_t* buffer, int length,
                   int* count) {
  const long n = retry_on_interrupt(
      [&] { return write_once(static_cast<int>(handle), buffer, length); });
  if (n < 0) return posix_error_code(errno, SystemCall::kWrite);
  *count = static_cast<int>(n);
  return 0;
}

int platform_close(Handle handle) {
  // Linux releases the descriptor even when close() is interrupted, so
  // EINTR is success here; a second close() could only fail.
  if (close_once(static_cast<int>(handle)) != 0 && errno != EINTR) {
    return posix_error_code(errno, SystemCall::kClose);
  }
  return 0;
}

void platform_empty_file(const char* name) {
  // Nothing can be reported at this point, and the stop goes on either way.
  (void)::truncate(name, 0);
}

bool platform_standard_output(Handle* handle) {
  *handle = STDOUT_FILENO;
  return true;
}

void platform_prepare_process(void (*on_interrupt)()) {
  // An interrupt that the caller chose to ignore (a background job) stays
  // ignored, as it does for any well-behaved Unix tool.
  struct sigaction inherited = {};
  sigaction(SIGINT, nullptr, &inherited);
  if (inherited.sa_handler != SIG_IGN) {
    g_on_interrupt = on_interrupt;
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = interrupted;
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
    const bool closed = (stream.revents & POLLNVAL) != 0;
    if (closed && ::open("/dev/null", O_RDWR) < 0) return;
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
