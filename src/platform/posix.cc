// The POSIX module of the platform layer: files, standard output, signals
// and the end of the process over POSIX calls, and the one mapping of errno
// onto the program's codes. Every call on a file or on standard output goes
// through posix_calls.h, beneath which the fault build makes chosen ones
// fail.

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdint.h>
#include <unistd.h>

#include "base/codes.h"
#include "platform/platform.h"
#include "platform/posix_calls.h"
#include "platform/posix_codes.h"

namespace tovik {
namespace {

// Repeats a system call for as long as a signal interrupts it.
template <typename Call>
auto retry_on_interrupt(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result < 0 && errno == EINTR);
  return result;
}

// Gives the file `fd`, which took the number of a closed standard stream, a
// number above those of the streams, so that nothing meant for standard
// output can ever reach the file. The close that follows keeps errno as
// the move left it, so that a failed move is reported by its own error.
int above_standard_streams(int fd) {
  const int moved = sys_dup_above(fd, STDERR_FILENO + 1);
  const int error = errno;
  sys_close(fd);
  errno = error;
  return moved;
}

// Fills each closed standard stream with /dev/null, lowest first, as
// open() takes the lowest free number; the first /dev/null that lands above
// the streams shows that none is closed any more, and is closed again.
// There are three streams to fill at most, so three opens fill every gap.
// Where /dev/null cannot be opened, the gaps stay, and every file that
// lands in one is moved.
void fill_closed_standard_streams() {
  for (int opened = 0; opened <= STDERR_FILENO; ++opened) {
    const int fd = sys_open("/dev/null", O_RDWR, 0);
    if (fd < 0) return;
    if (fd > STDERR_FILENO) {
      sys_close(fd);
      return;
    }
  }
}

// A file that gets a number above the standard streams shows that all
// three are open, since open() takes the lowest free number: so the
// ordinary run needs no look at them. Only a file that lands in the gap of
// a closed stream is moved, and then the gaps are filled.
int open_descriptor(const char* name, int flags, SystemCall call,
                    Handle* handle) {
  int fd = retry_on_interrupt(
      [&] { return sys_open(name, flags | O_CLOEXEC, 0666); });
  if (fd >= 0 && fd <= STDERR_FILENO) {
    fd = above_standard_streams(fd);
    if (fd >= 0) fill_closed_standard_streams();
  }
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

int posix_error_code(int err, SystemCall call) {
  switch (err) {
    case ENOENT:
      // Creating a file meets ENOENT only when a folder on its way is gone.
      return call == SystemCall::kCreateOutput ? kCodeNoSuchPath
                                               : kCodeNoSuchFile;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return kCodeNoSuchPath;
    case EMFILE:
    case ENFILE:
      return kCodeTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return kCodeAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return kCodeDiskFull;
    case EROFS:
      return kCodeWriteProtected;
    case ENXIO:
    case ENODEV:
      return kCodeDeviceNotReady;
    case EIO:
      if (call == SystemCall::kWrite) return kCodeWriteFault;
      if (call == SystemCall::kRead) return kCodeReadFault;
      return kCodeGeneralFailure;
    default:
      return err;
  }
}

int platform_create_output(const char* name, Handle* handle) {
  return open_descriptor(name, O_WRONLY | O_CREAT | O_TRUNC,
                         SystemCall::kCreateOutput, handle);
}

int platform_open_input(const char* name, Handle* handle) {
  return open_descriptor(name, O_RDONLY, SystemCall::kOpenInput, handle);
}

int platform_read(Handle handle, uint8_t* buffer, int length, int* count) {
  const long n = retry_on_interrupt(
      [&] { return sys_read(static_cast<int>(handle), buffer, length); });
  if (n < 0) return posix_error_code(errno, SystemCall::kRead);
  *count = static_cast<int>(n);
  return 0;
}

int platform_write(Handle handle, const uint8_t* buffer, int length,
                   int* count) {
  const long n = retry_on_interrupt(
      [&] { return sys_write(static_cast<int>(handle), buffer, length); });
  if (n < 0) return posix_error_code(errno, SystemCall::kWrite);
  *count = static_cast<int>(n);
  return 0;
}

int platform_close(Handle handle) {
  // Linux releases the descriptor even when close() is interrupted, so
  // EINTR is success here; a second close() could only fail.
  if (sys_close(static_cast<int>(handle)) != 0 && errno != EINTR) {
    return posix_error_code(errno, SystemCall::kClose);
  }
  return 0;
}

bool platform_empty(Handle handle) {
  return retry_on_interrupt(
             [&] { return sys_truncate(static_cast<int>(handle)); }) == 0;
}

// O_NONBLOCK keeps a FIFO without a reader from holding up the stop, and
// O_NOCTTY keeps a terminal from becoming the process's own. The file is
// emptied once the open succeeds, whatever the close then says, since
// nothing was written through that descriptor; it is closed at once, so
// that it never stands in for a closed standard stream.
bool platform_empty_by_name(const char* name) {
  const int fd = retry_on_interrupt([&] {
    return sys_open_to_empty(
        name, O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  });
  if (fd < 0) return false;
  sys_close(fd);
  return true;
}

bool platform_standard_output(Handle* handle) {
  *handle = STDOUT_FILENO;
  return true;
}

namespace {

// An interrupt that the caller chose to ignore (a background job) stays
// ignored, as it does for any well-behaved Unix tool.
void catch_interrupts(void (*on_interrupt)()) {
  struct sigaction inherited = {};
  sigaction(SIGINT, nullptr, &inherited);
  if (inherited.sa_handler == SIG_IGN) return;
  g_on_interrupt = on_interrupt;
  struct sigaction action = {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = interrupted;
  sigaction(SIGINT, &action, nullptr);
}

// Without this, a file-size limit or a vanished reader of standard output
// would kill the process by a signal, and its status would no longer say
// what failed. A blocked SIGXFSZ or SIGPIPE stays pending and the write
// fails with EFBIG or EPIPE, as if the signal were ignored; one call blocks
// both, where ignoring takes one call each.
void hold_back_write_signals() {
  sigset_t held_back;
  sigemptyset(&held_back);
  sigaddset(&held_back, SIGXFSZ);
  sigaddset(&held_back, SIGPIPE);
  sigprocmask(SIG_BLOCK, &held_back, nullptr);
}

}  // namespace

void platform_prepare_process(void (*on_interrupt)()) {
  catch_interrupts(on_interrupt);
  hold_back_write_signals();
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
  sys_exit(status);
}

}  // namespace tovik
