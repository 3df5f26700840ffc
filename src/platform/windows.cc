// The Windows module of the platform layer: files, standard output, console
// interrupts and the end of the process over the Win32 API, and the one
// mapping of GetLastError() onto the program's codes. Every call on a file,
// on standard output or to end the process goes through windows_calls.h,
// beneath which the fault build makes chosen ones fail.
//
// Files are reached through handles, in binary throughout: the C run-time's
// text mode would add a CR before every LF written and drop the CR of
// every CR LF read, and its errno would lose the system's own codes.

#include <windows.h>

#include "base/codes.h"
#include "platform/platform.h"
#include "platform/windows_calls.h"
#include "platform/windows_codes_and_events.h"

namespace tovik {
namespace {

// Both files may be read and written by others while the program has them,
// as with the C run-time's files, so that the output can be emptied by name
// while it is still open.
constexpr DWORD kShareMode = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The name in UTF-16, as the system's calls take it, converted from the
// ANSI code page as the "A" calls convert it.
struct WideName {
  wchar_t text[MAX_PATH];
};

// Converts `name` into *wide; gives 0, or the code of the failure.
int widen(const char* name, WideName* wide) {
  if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, name, -1, wide->text,
                          MAX_PATH) == 0) {
    return windows_error_code(GetLastError());
  }
  return 0;
}

int open_handle(const char* name, DWORD access, DWORD disposition,
                Handle* handle) {
  WideName wide;
  if (const int code = widen(name, &wide); code != 0) return code;
  const HANDLE h = win_create_file(wide.text, access, kShareMode, disposition,
                                   FILE_ATTRIBUTE_NORMAL);
  if (h == INVALID_HANDLE_VALUE) return windows_error_code(GetLastError());
  *handle = reinterpret_cast<Handle>(h);
  return 0;
}

// A Handle holds the HANDLE itself, so the cast gives back what the system
// gave.
HANDLE as_handle(Handle handle) {
  return reinterpret_cast<HANDLE>(handle);  // NOLINT(performance-no-int-to-ptr)
}

void (*g_on_interrupt)() = nullptr;

// The console handler runs in a thread of its own, beside the main one.
// The two never change a file at once, through this lock, so that the
// handler never empties the output while the main thread is still writing
// or releasing it, and never ends a fatal stop that has begun: the main
// thread holds it for each call that can change a file, and for good once
// it holds interrupts back; the handler takes it before it runs the
// interrupt routine, and gives it back only if that routine returns
// instead of ending the process.
//
// Creating a file and emptying one by name take no lock of their own,
// and need none. The output is created before the guard watches it, so
// the routine has nothing of it to empty then; and emptying by name is
// only ever part of emptying the output, which runs in the handler, lock
// held, or in a fatal stop, which holds it for good.
SRWLOCK g_file_lock = SRWLOCK_INIT;
DWORD g_main_thread = 0;
bool g_interrupts_held = false;  // read and written by the main thread only

// Whether the calling thread must take the lock for a change to a file: the
// handler's thread already has it, and so has the main thread once it
// holds interrupts back.
bool must_take_file_lock() {
  return GetCurrentThreadId() == g_main_thread && !g_interrupts_held;
}

// Runs `call` with the file lock held.
template <typename Call>
auto with_file_lock(Call call) {
  const bool take = must_take_file_lock();
  if (take) AcquireSRWLockExclusive(&g_file_lock);
  const auto result = call();
  if (take) ReleaseSRWLockExclusive(&g_file_lock);
  return result;
}

}  // namespace

int windows_error_code(uint32_t error) {
  constexpr uint32_t kFirstDeviceError = ERROR_WRITE_PROTECT;  // 19
  constexpr uint32_t kLastDeviceError = ERROR_GEN_FAILURE;     // 31
  if (error >= kFirstDeviceError && error <= kLastDeviceError) {
    return kCodeFirstDeviceFailure +
           static_cast<int>(error - kFirstDeviceError);
  }
  if (error == ERROR_HANDLE_DISK_FULL || error == ERROR_DISK_FULL) {
    return kCodeDiskFull;
  }
  return static_cast<int>(error);
}

// Runs in a thread of its own, which the system starts for each console
// event. The other events (the console closing, logoff, shutdown) keep
// their default handling.
int on_console_event(uint32_t event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  AcquireSRWLockExclusive(&g_file_lock);
  g_on_interrupt();
  // The routine came back: the program goes on as if nothing had happened.
  ReleaseSRWLockExclusive(&g_file_lock);
  return TRUE;
}

namespace {
// The handler as the system calls it.
BOOL WINAPI console_handler(DWORD event) { return on_console_event(event); }
}  // namespace

int platform_create_output(const char* name, Handle* handle) {
  return open_handle(name, GENERIC_WRITE, CREATE_ALWAYS, handle);
}

int platform_open_input(const char* name, Handle* handle) {
  return open_handle(name, GENERIC_READ, OPEN_EXISTING, handle);
}

int platform_read(Handle handle, uint8_t* buffer, int length, int* count) {
  DWORD n = 0;
  if (!win_read_file(as_handle(handle), buffer, static_cast<DWORD>(length),
                     &n)) {
    const DWORD error = GetLastError();
    // A pipe whose writer has gone ends like a file.
    if (error != ERROR_BROKEN_PIPE) return windows_error_code(error);
    n = 0;
  }
  *count = static_cast<int>(n);
  return 0;
}

int platform_write(Handle handle, const uint8_t* buffer, int length,
                   int* count) {
  DWORD n = 0;
  if (!with_file_lock([&] {
        return win_write_file(as_handle(handle), buffer,
                              static_cast<DWORD>(length), &n);
      })) {
    return windows_error_code(GetLastError());
  }
  *count = static_cast<int>(n);
  return 0;
}

int platform_close(Handle handle) {
  if (!with_file_lock([&] { return win_close_handle(as_handle(handle)); })) {
    return windows_error_code(GetLastError());
  }
  return 0;
}

bool platform_empty(Handle handle) {
  return with_file_lock([&] {
    const HANDLE h = as_handle(handle);
    return win_rewind(h) && win_set_end_of_file(h);
  });
}

bool platform_empty_by_name(const char* name) {
  Handle handle = 0;
  if (open_handle(name, GENERIC_WRITE, TRUNCATE_EXISTING, &handle) != 0) {
    return false;
  }
  win_close_handle(as_handle(handle));
  return true;
}

bool platform_standard_output(Handle* handle) {
  const HANDLE out = win_standard_output();
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return false;
  *handle = reinterpret_cast<Handle>(out);
  return true;
}

void platform_prepare_process(void (*on_interrupt)()) {
  // A drive that is not ready or a write-protected disk fails the call with
  // its device-level error, instead of asking the user in a dialog box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  g_on_interrupt = on_interrupt;
  g_main_thread = GetCurrentThreadId();
  g_interrupts_held = false;
  SetConsoleCtrlHandler(console_handler, TRUE);
}

void platform_hold_interrupts() {
  if (g_interrupts_held) return;
  AcquireSRWLockExclusive(&g_file_lock);
  g_interrupts_held = true;
}

void platform_exit(int status) { win_exit_process(static_cast<UINT>(status)); }

}  // namespace tovik
