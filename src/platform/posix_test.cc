// The POSIX module: its mapping of errno onto the program's codes, and the
// rules its files keep.

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <initializer_list>
#include <string>

#include "platform/platform.h"
#include "platform/posix_calls.h"
#include "platform/posix_codes.h"
#include "testing/scratch.h"

namespace tovik {
namespace {

// The calls beneath the seam hand the system's results up as they are,
// failures too: each call on a descriptor that is closed fails with
// EBADF, and each that works gives what the system gave.
TEST(PosixCalls, PassTheSystemsResultsUp) {
  const tovik_testing::Scratch scratch;
  scratch.write("file", "12345");
  const std::string path = scratch.path("file");
  const int fd = sys_open(path.c_str(), O_RDWR, 0);
  ASSERT_GE(fd, 0);
  uint8_t buffer[8] = {};
  EXPECT_EQ(sys_read(fd, buffer, 3), 3);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "123");
  EXPECT_EQ(sys_write(fd, buffer, 2), 2);
  const int copy = sys_dup_above(fd, 10);
  EXPECT_GE(copy, 10);
  EXPECT_EQ(sys_close(copy), 0);
  EXPECT_EQ(sys_truncate(fd), 0);
  EXPECT_EQ(scratch.read("file"), "");
  EXPECT_EQ(sys_close(fd), 0);

  // `fd` is closed now, and nothing else in the test opens a file.
  const struct {
    const char* call;
    long result;
  } failures[] = {
      {"read", sys_read(fd, buffer, 1)}, {"write", sys_write(fd, buffer, 1)},
      {"dup", sys_dup_above(fd, 10)},    {"truncate", sys_truncate(fd)},
      {"close", sys_close(fd)},
  };
  for (const auto& f : failures) EXPECT_EQ(f.result, -1) << f.call;
  errno = 0;
  EXPECT_EQ(sys_close(fd), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(sys_open(scratch.path("missing").c_str(), O_RDONLY, 0), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(
      sys_open_to_empty(scratch.path("missing").c_str(), O_WRONLY | O_TRUNC),
      -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(Posix, MapsErrnoOntoCodes) {
  const struct {
    int err;
    SystemCall call;
    int code;
  } cases[] = {
      {ENOENT, SystemCall::kOpenInput, 2},
      {ENOENT, SystemCall::kCreateOutput, 3},
      {ENOENT, SystemCall::kRead, 2},
      {ENOENT, SystemCall::kWrite, 2},
      {ENOENT, SystemCall::kClose, 2},
      {ENOTDIR, SystemCall::kOpenInput, 3},
      {ELOOP, SystemCall::kCreateOutput, 3},
      {ENAMETOOLONG, SystemCall::kOpenInput, 3},
      {EMFILE, SystemCall::kOpenInput, 4},
      {ENFILE, SystemCall::kCreateOutput, 4},
      {EACCES, SystemCall::kCreateOutput, 5},
      {EPERM, SystemCall::kOpenInput, 5},
      {EISDIR, SystemCall::kRead, 5},
      {ETXTBSY, SystemCall::kCreateOutput, 5},
      {ENOSPC, SystemCall::kWrite, 101},
      {EDQUOT, SystemCall::kWrite, 101},
      {EFBIG, SystemCall::kWrite, 101},
      {EROFS, SystemCall::kCreateOutput, 150},
      {ENXIO, SystemCall::kOpenInput, 152},
      {ENODEV, SystemCall::kOpenInput, 152},
      {EIO, SystemCall::kWrite, 160},
      {EIO, SystemCall::kRead, 161},
      {EIO, SystemCall::kClose, 162},
      {EIO, SystemCall::kOpenInput, 162},
      {EBADF, SystemCall::kClose, EBADF},
      {EINVAL, SystemCall::kRead, EINVAL},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(posix_error_code(c.err, c.call), c.code) << "errno " << c.err;
  }
}

// Every errno that the program's calls can give, as Linux's manual pages
// list them for open(), read(), write(), close(), ftruncate() and fcntl(),
// has its code chosen here on purpose, the same from every call
// (ENOENT and EIO, which differ by call, are above). Those with no code of
// the program's own pass through as the system's number.
TEST(Posix, MapsEveryErrnoOfItsCallsOnPurpose) {
  constexpr int kItself = -1;
  const struct {
    int err;
    int code;
  } cases[] = {
      {ENOTDIR, 3},
      {ELOOP, 3},
      {ENAMETOOLONG, 3},
      {EMFILE, 4},
      {ENFILE, 4},
      {EACCES, 5},
      {EPERM, 5},
      {EISDIR, 5},
      {ETXTBSY, 5},
      {ENOSPC, 101},
      {EDQUOT, 101},
      {EFBIG, 101},
      {EROFS, 150},
      {ENXIO, 152},
      {ENODEV, 152},
      {EAGAIN, kItself},
      {EWOULDBLOCK, kItself},
      {EBADF, kItself},
      {EBUSY, kItself},
      {EDESTADDRREQ, kItself},
      {EEXIST, kItself},
      {EFAULT, kItself},
      {EINTR, kItself},
      {EINVAL, kItself},
      {ENOMEM, kItself},
      {EOPNOTSUPP, kItself},
      {EOVERFLOW, kItself},
      {EPIPE, kItself},
      {ESTALE, kItself},
      {ENOLCK, kItself},
  };
  for (const auto& c : cases) {
    for (const SystemCall call :
         {SystemCall::kCreateOutput, SystemCall::kOpenInput, SystemCall::kRead,
          SystemCall::kWrite, SystemCall::kClose}) {
      EXPECT_EQ(posix_error_code(c.err, call),
                c.code == kItself ? c.err : c.code)
          << "errno " << c.err << ", call " << static_cast<int>(call);
    }
  }
}

TEST(Posix, EndOfFileIsNoFailureWhateverErrnoHolds) {
  tovik_testing::Scratch scratch;
  scratch.write("empty", "");
  Handle handle = 0;
  ASSERT_EQ(platform_open_input(scratch.path("empty").c_str(), &handle), 0);
  uint8_t buffer[8];
  int count = -1;
  errno = EBADF;  // as a start-up with closed streams may leave it
  EXPECT_EQ(platform_read(handle, buffer, sizeof buffer, &count), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(platform_close(handle), 0);
}

// Without this rule, a file opened while standard output is closed would
// take its number, and a report printed afterwards would land in the file.
TEST(PosixDeathTest, FilesNeverTakeTheStandardNumbers) {
  tovik_testing::Scratch scratch;
  scratch.write("in", "");
  const std::string in = scratch.path("in");
  const std::string out = scratch.path("out");
  EXPECT_EXIT(
      {
        close(STDIN_FILENO);
        close(STDOUT_FILENO);
        close(STDERR_FILENO);
        Handle input = -1;
        Handle output = -1;
        const bool opened = platform_create_output(out.c_str(), &output) == 0 &&
                            platform_open_input(in.c_str(), &input) == 0;
        _exit(opened && output > STDERR_FILENO && input > STDERR_FILENO ? 0
                                                                        : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Gives the number that the next open file would take.
int next_descriptor() {
  const int fd = open("/dev/null", O_RDONLY);
  close(fd);
  return fd;
}

// Emptying by name opens the file, and closes it again at once, so that the
// descriptor can never stand in for a closed standard stream; a failed open
// is no success.
TEST(Posix, EmptiesAFileByName) {
  tovik_testing::Scratch scratch;
  scratch.write("answer", "104\r\n");
  const int next = next_descriptor();
  EXPECT_TRUE(platform_empty_by_name(scratch.path("answer").c_str()));
  EXPECT_EQ(scratch.read("answer"), "");
  EXPECT_EQ(next_descriptor(), next) << "the descriptor was left open";
  EXPECT_FALSE(platform_empty_by_name(scratch.path("gone/answer").c_str()));
  EXPECT_FALSE(platform_empty_by_name(scratch.path("absent").c_str()));
  EXPECT_FALSE(scratch.exists("absent")) << "emptying by name made a file";
}

// A FIFO that nobody reads any more is left alone rather than waited for.
TEST(PosixDeathTest, EmptyingAFifoWithoutAReaderReturns) {
  tovik_testing::Scratch scratch;
  const std::string fifo = scratch.path("answer");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EXIT(
      {
        alarm(5);
        _exit(platform_empty_by_name(fifo.c_str()) ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Gives the name of a new pseudo-terminal, whose master stays open in
// *master, or "" when none can be made here.
std::string new_terminal(int* master) {
  *master = posix_openpt(O_RDWR | O_NOCTTY);
  const char* slave =
      *master >= 0 && grantpt(*master) == 0 && unlockpt(*master) == 0
          ? ptsname(*master)
          : nullptr;
  return slave != nullptr ? slave : "";
}

// Gives whether a process in a new session of its own gets `terminal` as
// its controlling terminal by `open_it`: /dev/tty opens only for a process
// that has one.
bool becomes_controlling_terminal(const std::string& terminal,
                                  void (*open_it)(const char*)) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (setsid() < 0) _exit(2);
    open_it(terminal.c_str());
    _exit(open("/dev/tty", O_RDWR | O_NOCTTY) >= 0 ? 0 : 1);
  }
  int status = 0;
  return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// A terminal put in the output's place does not become the controlling
// terminal of a process that has none, as it would if opened without
// O_NOCTTY. Linux from 6.x on never gives one to an open for writing only,
// so there the test has nothing to see.
TEST(Posix, EmptyingATerminalDoesNotMakeItTheProcesses) {
  int master = -1;
  const std::string terminal = new_terminal(&master);
  if (terminal.empty()) GTEST_SKIP() << "no pseudo-terminal can be made here";
  const bool kernel_gives_one = becomes_controlling_terminal(
      terminal,
      [](const char* name) { close(open(name, O_WRONLY | O_NONBLOCK)); });
  if (!kernel_gives_one) {
    close(master);
    GTEST_SKIP() << "this kernel never makes a terminal opened for writing "
                    "only a controlling terminal";
  }
  EXPECT_FALSE(becomes_controlling_terminal(
      terminal, [](const char* name) { platform_empty_by_name(name); }));
  close(master);
}

}  // namespace
}  // namespace tovik
