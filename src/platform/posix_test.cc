// The POSIX module's mapping of errno onto the program's codes.

#include <errno.h>
#include <gtest/gtest.h>

#include <memory>  // std::allocator, for the messages of EXPECT_EQ

#include "platform/platform.h"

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

}  // namespace
}  // namespace tovik
