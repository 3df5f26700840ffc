// Test-only: the Win32 call beneath the Windows module, handed to the
// system as it is and recorded, so that the tests can check the flags
// that windows.cc asks for: wine takes some that Windows refuses.

#include <windows.h>

#include "platform/windows_calls.h"

namespace tovik {
namespace {

CreateFileCall g_last_call = {};

}  // namespace

HANDLE win_create_file(const wchar_t* name, DWORD access, DWORD share,
                       DWORD disposition, DWORD attributes) {
  g_last_call = {access, share, disposition, attributes};
  return CreateFileW(name, access, share, nullptr, disposition, attributes,
                     nullptr);
}

CreateFileCall last_create_file_call() { return g_last_call; }

}  // namespace tovik
