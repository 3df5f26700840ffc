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
enum class Injected { kNothing, kFailure, kShortWrite, kInterrupt };

Fault g_fault = {};
int g_calls_left = 0;  // file calls until the fault; 0 when none is planned
bool g_fired = false;
int g_empty_failures_left = 0;
bool g_report_interrupted = false;

// Counts one file call and gives what happens to it. A failure sets errno.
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

// Gives true, with errno set, when this attempt to empty a file must fail.
bool empty_fails() {
  if (g_fault.empty_error == 0 || g_empty_failures_left == 0) return false;
  --g_empty_failures_left;
  errno = g_fault.empty_error;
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
#endif

// The system calls themselves, one attempt each. In the fault build each
// first asks next_call() whether to fail.

int open_once(const char* name, int flags) {
#ifdef TOVIK_PLATFORM_FAULTS
  const Injected injected = next_call();
  if (injected == Injected::kFailure) return -1;
#endif
  // openat() rather than open(): musl's open() follows an O_CLOEXEC open
  // with an fcntl() for kernels older than 2.6.23, one system call more for
  // each file.
  const int fd = ::openat(AT_FDCWD, name, flags | O_CLOEXEC, 0666);
#ifdef TOVIK_PLATFORM_FAULTS
  after_call(injected);
#endif
  return fd;
}

long read_once(int fd, uint8_t* buffer, int length) {
#ifdef TOVIK_PLATFORM_FAULTS
  const Injected injected = next_call();
  if (injected == Injected::kFailure) return -1;
#endif
  const long n = ::read(fd, buffer, static_cast<size_t>(length));
#ifdef TOVIK_PLATFORM_FAULTS
  after_call(injected);
#endif
  return n;
}

long write_once(int fd, const uint8_t* buffer, int length) {
#ifdef TOVIK_PLATFORM_FAULTS
  const Injected injected = next_call();
  if (injected == Injected::kFailure || report_write_fails(fd)) return -1;
  if (injected == Injected::kShortWrite) length /= 2;
#endif
  const long n = ::write(fd, buffer, static_cast<size_t>(length));
#ifdef TOVIK_PLATFORM_FAULTS
  after_call(injected);
#endif
  return n;
}

int close_once(int fd) {
  // The descriptor is released whatever the fault, as Linux releases it
  // even when close() reports an error.
  const int result = ::close(fd);
#ifdef TOVIK_PLATFORM_FAULTS
  const Injected injected = next_call();
  if (injected == Injected::kFailure) return -1;
  after_call(injected);
#endif
  return result;
}

int truncate_once(int fd) {
#ifdef TOVIK_PLATFORM_FAULTS
  if (empty_fails()) return -1;
#endif
  return ::ftruncate(fd, 0);
}

// Opens `name` only to empty it. O_NONBLOCK keeps a FIFO without a reader
// from holding up the stop, and O_NOCTTY keeps a terminal from becoming
// the process's own.
int open_to_empty_once(const char* name) {
#ifdef TOVIK_PLATFORM_FAULTS
  if (empty_fails()) return -1;
#endif
  return ::openat(AT_FDCWD, name,
                  O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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

// Gives `fd` a number above those of the standard streams, so that nothing
// meant for standard output can ever reach the file. It can only have one
// of theirs when a stream was closed and /dev/null could not fill its gap.
int above_standard_streams(int fd) {
  if (fd > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  const int error = errno;
  ::close(fd);
  errno = error;
  return moved;
}

int open_file(const char* name, int flags, SystemCall call, Handle* handle) {
  int fd = retry_on_interrupt([&] { return open_once(name, flags); });
  if (fd >= 0) fd = above_standard_streams(fd);
  if (fd < 0) return posix_error_code(errno, call);
  *handle = fd;
  return 0;
}

void (*g_on_interrupt)() = nullptr;

// A handler that returns must leave errno as it found it.
void interrupted(int) {
  const int error = errno;
  g_on_interrupt();
  errno = error;
}

}  // namespace

#ifdef TOVIK_PLATFORM_FAULTS
void inject_fault(const Fault& fault) {
  g_fault = fault;
  g_calls_left = fault.call;
  g_fired = false;
  g_empty_failures_left = fault.empty_failures;
  g_report_interrupted = false;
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

bool platform_empty(Handle handle) {
  return retry_on_interrupt(
             [&] { return truncate_once(static_cast<int>(handle)); }) == 0;
}

bool platform_empty_by_name(const char* name) {
  const int fd = retry_on_interrupt([&] { return open_to_empty_once(name); });
  if (fd < 0) return false;
  // Nothing was written through this descriptor, so its close loses nothing.
  ::close(fd);
  return true;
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

void platform_hold_interrupts() {
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_BLOCK, &interrupt, nullptr);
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
