// The Windows module's own pieces that its tests call directly, apart from
// platform.h: the one mapping of GetLastError() onto the program's codes,
// and the console handler, whose events wine cannot send.

#ifndef TOVIK_PLATFORM_WINDOWS_CODES_AND_EVENTS_H_
#define TOVIK_PLATFORM_WINDOWS_CODES_AND_EVENTS_H_

#include <stdint.h>

namespace tovik {

// Gives the program's code (codes.h) for the Win32 error `error`: the
// error itself, but 150 + (error - 19) for the device-level errors 19 to
// 31, and kCodeDiskFull for a full disk (39 and 112).
int windows_error_code(uint32_t error);

// The console handler that platform_prepare_process() installs, called by
// the system in a thread of its own for each console event: Ctrl+C
// (event 0) and Ctrl+Break (1) run the interrupt routine and give true
// should it return; every other event gives false, for its default
// handling.
// REQUIRES: platform_prepare_process() has run.
int on_console_event(uint32_t event);

}  // namespace tovik

#endif  // TOVIK_PLATFORM_WINDOWS_CODES_AND_EVENTS_H_
