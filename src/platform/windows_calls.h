// The Win32 call that opens the run's files, beneath the Windows module.
//
// windows.cc opens every file through this and nothing else, so that a
// test build can swap what lies beneath it: the program links
// windows_calls.cc, which hands the call to the system as it is, and the
// tests of the Windows module link windows_calls_recorded.cc, which also
// records what it was asked for. Either way windows.cc runs as it is.

#ifndef TOVIK_PLATFORM_WINDOWS_CALLS_H_
#define TOVIK_PLATFORM_WINDOWS_CALLS_H_

#include <windows.h>

namespace tovik {

// CreateFileW(name, access, share, nullptr, disposition, attributes,
// nullptr).
HANDLE win_create_file(const wchar_t* name, DWORD access, DWORD share,
                       DWORD disposition, DWORD attributes);

// Test-only, from windows_calls_recorded.cc: what the last call of
// win_create_file() asked for.
struct CreateFileCall {
  DWORD access;
  DWORD share;
  DWORD disposition;
  DWORD attributes;
};
CreateFileCall last_create_file_call();

}  // namespace tovik

#endif  // TOVIK_PLATFORM_WINDOWS_CALLS_H_
