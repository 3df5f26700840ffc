// The Win32 calls beneath the Windows module, handed to the system as they
// are: one call each, with no branch, so that nothing here goes untested
// when the fault build links windows_faults.cc in its place.

#include "platform/windows_calls.h"

#include <windows.h>

namespace tovik {

HANDLE win_create_file(const wchar_t* name, DWORD access, DWORD share,
                       DWORD disposition, DWORD attributes) {
  return CreateFileW(name, access, share, nullptr, disposition, attributes,
                     nullptr);
}

BOOL win_read_file(HANDLE file, void* buffer, DWORD length, DWORD* count) {
  return ReadFile(file, buffer, length, count, nullptr);
}

BOOL win_write_file(HANDLE file, const void* buffer, DWORD length,
                    DWORD* count) {
  return WriteFile(file, buffer, length, count, nullptr);
}

BOOL win_close_handle(HANDLE handle) { return CloseHandle(handle); }

BOOL win_rewind(HANDLE file) {
  return SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN);
}

BOOL win_set_end_of_file(HANDLE file) { return SetEndOfFile(file); }

HANDLE win_standard_output() { return GetStdHandle(STD_OUTPUT_HANDLE); }

void win_exit_process(UINT status) { ExitProcess(status); }

}  // namespace tovik
