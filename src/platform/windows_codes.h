// The Windows module's one mapping of GetLastError() onto the program's
// codes, apart from platform.h so that its tests can reach it.

#ifndef TOVIK_PLATFORM_WINDOWS_CODES_H_
#define TOVIK_PLATFORM_WINDOWS_CODES_H_

#include <stdint.h>

namespace tovik {

// Gives the program's code (codes.h) for the Win32 error `error`: the
// error itself, but 150 + (error - 19) for the device-level errors 19 to
// 31, and kCodeDiskFull for a full disk (39 and 112).
int windows_error_code(uint32_t error);

}  // namespace tovik

#endif  // TOVIK_PLATFORM_WINDOWS_CODES_H_
