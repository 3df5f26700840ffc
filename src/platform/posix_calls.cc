// The system calls beneath the POSIX module, handed to the system as they
// are: one call each, with no branch, so that nothing here goes untested
// when the fault build links posix_faults.cc in its place.

#include "platform/posix_calls.h"

#include <fcntl.h>
#include <unistd.h>

namespace tovik {

// openat() rather than open(): musl's open() follows an O_CLOEXEC open with
// an fcntl() for kernels older than 2.6.23, one system call more for each
// file.
int sys_open(const char* name, int flags, int mode) {
  return ::openat(AT_FDCWD, name, flags, mode);
}

int sys_open_to_empty(const char* name, int flags) {
  return ::openat(AT_FDCWD, name, flags);
}

int sys_dup_above(int fd, int lowest) {
  return ::fcntl(fd, F_DUPFD_CLOEXEC, lowest);
}

long sys_read(int fd, uint8_t* buffer, int length) {
  return ::read(fd, buffer, static_cast<size_t>(length));
}

long sys_write(int fd, const uint8_t* buffer, int length) {
  return ::write(fd, buffer, static_cast<size_t>(length));
}

int sys_close(int fd) { return ::close(fd); }

int sys_truncate(int fd) { return ::ftruncate(fd, 0); }

void sys_exit(int status) { ::_exit(status); }

}  // namespace tovik
