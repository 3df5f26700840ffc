// Test-only: the Win32 calls beneath the Windows module, each recorded,
// counted and failed on purpose when inject_fault() says so, and otherwise
// handed to the system as windows_calls.cc hands it, with the caller's own
// flags; and the end of the process, which tells whether the plan came.
// Linked into the fault build in place of windows_calls.cc.

#include "platform/windows_faults.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "platform/windows_calls.h"

namespace tovik {
namespace {

Fault g_fault = {};
int g_calls = 0;  // the counted calls so far
bool g_met = false;
CallRecord g_records[kMaxRecordedCalls];
int g_record_count = 0;
// The handles that the run's openings gave, to name them in the record.
HANDLE g_output = nullptr;
HANDLE g_input = nullptr;
HANDLE g_emptier = nullptr;
HANDLE g_standard_output = nullptr;

// Records a call of `kind` on `handle`, and gives its record, or a spare
// one once the table is full.
CallRecord& record(CallKind kind, HANDLE handle) {
  static CallRecord spare;
  CallRecord& r =
      g_record_count < kMaxRecordedCalls ? g_records[g_record_count++] : spare;
  r = {};
  r.kind = kind;
  const char* which = "?";
  // The emptier may take the number of the output's closed handle.
  if (handle == nullptr) {
    which = "";
  } else if (handle == g_emptier) {
    which = "empty";
  } else if (handle == g_output) {
    which = "out";
  } else if (handle == g_input) {
    which = "in";
  } else if (handle == g_standard_output) {
    which = "stdout";
  }
  strncpy(r.handle, which, sizeof r.handle - 1);
  return r;
}

// Counts one call, and gives whether it is the struck one.
bool struck() {
  if (++g_calls != g_fault.call) return false;
  g_met = true;
  return true;
}

// Fails the call in hand with `error`.
template <typename Result>
Result fail(DWORD error, Result result) {
  SetLastError(error);
  return result;
}

const char* kind_name(CallKind kind) {
  switch (kind) {
    case CallKind::kCreateFile:
      return "CreateFileW";
    case CallKind::kReadFile:
      return "ReadFile";
    case CallKind::kWriteFile:
      return "WriteFile";
    case CallKind::kCloseHandle:
      return "CloseHandle";
    case CallKind::kRewind:
      return "SetFilePointerEx";
    case CallKind::kSetEndOfFile:
      return "SetEndOfFile";
    case CallKind::kStandardOutput:
      return "GetStdHandle";
    case CallKind::kExitProcess:
      return "ExitProcess";
  }
  return "?";
}

}  // namespace

void inject_fault(const Fault& fault) {
  g_fault = fault;
  g_calls = 0;
  g_met = false;
  g_record_count = 0;
  g_output = g_input = g_emptier = g_standard_output = nullptr;
}

bool plan_met() { return g_fault.call == 0 || g_met; }

int recorded_call_count() { return g_record_count; }

const CallRecord& recorded_call(int i) { return g_records[i]; }

void write_calls(HANDLE to) {
  for (int i = 0; i < g_record_count; ++i) {
    const CallRecord& r = g_records[i];
    char line[160];
    int n = 0;
    switch (r.kind) {
      case CallKind::kCreateFile:
        n = snprintf(line, sizeof line,
                     "CreateFileW %s access=%lx share=%lx disposition=%lx "
                     "attributes=%lx\n",
                     r.name, r.access, r.share, r.disposition, r.attributes);
        break;
      case CallKind::kReadFile:
      case CallKind::kWriteFile:
        n = snprintf(line, sizeof line, "%s %s %lu\n", kind_name(r.kind),
                     r.handle, r.length);
        break;
      case CallKind::kExitProcess:
        n = snprintf(line, sizeof line, "ExitProcess %lu\n", r.length);
        break;
      case CallKind::kStandardOutput:
        n = snprintf(line, sizeof line, "GetStdHandle\n");
        break;
      default:
        n = snprintf(line, sizeof line, "%s %s\n", kind_name(r.kind), r.handle);
        break;
    }
    DWORD written = 0;
    WriteFile(to, line, static_cast<DWORD>(n), &written, nullptr);
  }
}

HANDLE win_create_file(const wchar_t* name, DWORD access, DWORD share,
                       DWORD disposition, DWORD attributes) {
  CallRecord& r = record(CallKind::kCreateFile, nullptr);
  for (size_t i = 0; i + 1 < sizeof r.name && name[i] != 0; ++i) {
    r.name[i] = static_cast<char>(name[i]);
  }
  r.access = access;
  r.share = share;
  r.disposition = disposition;
  r.attributes = attributes;
  const bool to_empty = disposition == TRUNCATE_EXISTING;
  if (to_empty && g_fault.empty_by_name_error != 0) {
    return fail(g_fault.empty_by_name_error, INVALID_HANDLE_VALUE);
  }
  if (!to_empty && struck()) return fail(g_fault.error, INVALID_HANDLE_VALUE);
  const HANDLE h = CreateFileW(name, access, share, nullptr, disposition,
                               attributes, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    (to_empty                       ? g_emptier
     : disposition == OPEN_EXISTING ? g_input
                                    : g_output) = h;
  }
  return h;
}

BOOL win_read_file(HANDLE file, void* buffer, DWORD length, DWORD* count) {
  record(CallKind::kReadFile, file).length = length;
  if (struck()) return fail(g_fault.error, FALSE);
  return ReadFile(file, buffer, length, count, nullptr);
}

BOOL win_write_file(HANDLE file, const void* buffer, DWORD length,
                    DWORD* count) {
  record(CallKind::kWriteFile, file).length = length;
  if (struck()) {
    if (g_fault.short_write_bytes < 0) return fail(g_fault.error, FALSE);
    length = static_cast<DWORD>(g_fault.short_write_bytes);
  }
  return WriteFile(file, buffer, length, count, nullptr);
}

BOOL win_close_handle(HANDLE handle) {
  record(CallKind::kCloseHandle, handle);
  // The handle is released whatever the fault, as Windows releases it.
  const BOOL closed = CloseHandle(handle);
  if (handle == g_emptier) {
    g_emptier = nullptr;
    return closed;
  }
  if (struck()) return fail(g_fault.error, FALSE);
  return closed;
}

BOOL win_rewind(HANDLE file) {
  record(CallKind::kRewind, file);
  return SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_BEGIN);
}

BOOL win_set_end_of_file(HANDLE file) {
  record(CallKind::kSetEndOfFile, file);
  if (g_fault.empty_error != 0) return fail(g_fault.empty_error, FALSE);
  return SetEndOfFile(file);
}

HANDLE win_standard_output() {
  record(CallKind::kStandardOutput, nullptr);
  if (g_fault.no_standard_output) return nullptr;
  g_standard_output = GetStdHandle(STD_OUTPUT_HANDLE);
  return g_standard_output;
}

void win_exit_process(UINT status) {
  record(CallKind::kExitProcess, nullptr).length = status;
  if (g_fault.report_calls) write_calls(GetStdHandle(STD_ERROR_HANDLE));
  ExitProcess(plan_met() ? status : kPlanUnmet);
}

}  // namespace tovik
