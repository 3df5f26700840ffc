// The Windows module's mapping of GetLastError() onto the program's codes.

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>  // std::allocator, for the messages of EXPECT_EQ

#include "platform/windows_codes.h"

namespace tovik {
namespace {

TEST(Windows, MapsSystemErrorsOntoCodes) {
  const struct {
    DWORD error;
    int code;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, 2},
      {ERROR_PATH_NOT_FOUND, 3},
      {ERROR_TOO_MANY_OPEN_FILES, 4},
      {ERROR_ACCESS_DENIED, 5},
      {ERROR_INVALID_HANDLE, 6},
      {18, 18},                       // ERROR_NO_MORE_FILES, below the block
      {ERROR_WRITE_PROTECT, 150},     // 19, the first device-level error
      {ERROR_BAD_UNIT, 151},          // 20
      {ERROR_NOT_READY, 152},         // 21
      {ERROR_CRC, 154},               // 23
      {ERROR_SECTOR_NOT_FOUND, 158},  // 27
      {ERROR_WRITE_FAULT, 160},       // 29
      {ERROR_READ_FAULT, 161},        // 30
      {ERROR_GEN_FAILURE, 162},       // 31, the last
      {ERROR_SHARING_VIOLATION, 32},  // above the block
      {ERROR_HANDLE_DISK_FULL, 101},  // 39
      {ERROR_DISK_FULL, 101},         // 112
      {ERROR_INVALID_NAME, 123},
      {ERROR_FILENAME_EXCED_RANGE, 206},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windows_error_code(c.error), c.code) << "error " << c.error;
  }
}

}  // namespace
}  // namespace tovik
