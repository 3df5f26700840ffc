// The Win32 call beneath the Windows module, handed to the system as it
// is: one call, with no branch.

#include "platform/windows_calls.h"

#include <windows.h>

namespace tovik {

HANDLE win_create_file(const wchar_t* name, DWORD access, DWORD share,
                       DWORD disposition, DWORD attributes) {
  return CreateFileW(name, access, share, nullptr, disposition, attributes,
                     nullptr);
}

}  // namespace tovik
