// The Win32 calls that the Windows module makes on the run's files, on
// standard output and to end the process, one attempt each, with the
// system's result and its last error.
//
// windows.cc makes every such call through these and nothing else, so that
// a test build can swap what lies beneath it: the program links
// windows_calls.cc, which hands each one to the system as it is, and the
// fault build links windows_faults.cc, which records each call and makes a
// chosen one fail. Either way windows.cc itself runs as it is, with its
// flags, its locks and its mapping.

#ifndef TOVIK_PLATFORM_WINDOWS_CALLS_H_
#define TOVIK_PLATFORM_WINDOWS_CALLS_H_

#include <windows.h>

namespace tovik {

// CreateFileW(name, access, share, nullptr, disposition, attributes,
// nullptr): opens or creates a file of the run, or opens the output to
// empty it by name.
HANDLE win_create_file(const wchar_t* name, DWORD access, DWORD share,
                       DWORD disposition, DWORD attributes);

// ReadFile() and WriteFile(), synchronous, of at most `length` bytes.
BOOL win_read_file(HANDLE file, void* buffer, DWORD length, DWORD* count);
BOOL win_write_file(HANDLE file, const void* buffer, DWORD length,
                    DWORD* count);

// CloseHandle().
BOOL win_close_handle(HANDLE handle);

// SetFilePointerEx(file, 0, nullptr, FILE_BEGIN), then SetEndOfFile(file):
// the two steps of emptying an open file.
BOOL win_rewind(HANDLE file);
BOOL win_set_end_of_file(HANDLE file);

// GetStdHandle(STD_OUTPUT_HANDLE): nullptr when the process has none.
HANDLE win_standard_output();

// ExitProcess(status).
[[noreturn]] void win_exit_process(UINT status);

}  // namespace tovik

#endif  // TOVIK_PLATFORM_WINDOWS_CALLS_H_
