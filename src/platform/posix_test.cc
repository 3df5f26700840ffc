// The POSIX module: its mapping of errno onto the program's codes, and the
// rules its files keep.

#include <errno.h>
#include <gtest/gtest.h>
#include <stdint.h>
#include <unistd.h>

#include <string>

#include "platform/platform.h"
#include "platform/posix_codes.h"
#include "testing/scratch.h"

namespace tovik {
namespace {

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

TEST(Posix, EndOfFileIsNoFailureWhateverErrnoHolds) {
  testing::Scratch scratch;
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
  testing::Scratch scratch;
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

}  // namespace
}  // namespace tovik
