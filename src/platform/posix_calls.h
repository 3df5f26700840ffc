// The system calls that the POSIX module makes on the run's files and on
// standard output, one attempt each, with the system's result and errno,
// and the end of the process.
//
// posix.cc makes every such call through these and nothing else, so that a
// test build can swap what lies beneath it: the program links
// posix_calls.cc, which hands each one to the system as it is, and the
// fault build links posix_faults.cc, which makes a chosen one fail. Either
// way posix.cc itself runs as it is, with its retries, its flags, its
// modes and its mapping; no flag or second call is added beneath it.

#ifndef TOVIK_PLATFORM_POSIX_CALLS_H_
#define TOVIK_PLATFORM_POSIX_CALLS_H_

#include <stdint.h>

namespace tovik {

// openat(AT_FDCWD, name, flags, mode): opens or creates a file of the run,
// or /dev/null in place of a closed standard stream.
int sys_open(const char* name, int flags, int mode);

// openat(AT_FDCWD, name, flags): opens the output file by name, with
// O_TRUNC among `flags`, to empty it once its descriptor is gone; the
// caller closes what it gives with sys_close(). A call of its own, so that
// the fault build can fail it apart from the run's opens.
int sys_open_to_empty(const char* name, int flags);

// fcntl(fd, F_DUPFD_CLOEXEC, lowest): a copy of `fd` numbered `lowest` or
// above.
int sys_dup_above(int fd, int lowest);

// read() and write(), of at most `length` bytes.
long sys_read(int fd, uint8_t* buffer, int length);
long sys_write(int fd, const uint8_t* buffer, int length);

// close(), which releases `fd` even when it fails, as Linux does.
int sys_close(int fd);

// ftruncate(fd, 0).
int sys_truncate(int fd);

// _exit(status): the end of the process.
[[noreturn]] void sys_exit(int status);

}  // namespace tovik

#endif  // TOVIK_PLATFORM_POSIX_CALLS_H_
