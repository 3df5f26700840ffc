// Test-only: the fault build's control of the Win32 calls beneath the
// Windows module (windows_calls.h), and its record of them. The fault
// build links windows_faults.cc in place of windows_calls.cc, so that
// windows.cc's own code meets the faults, and ends the process with
// kPlanUnmet when the planned call never came.

#ifndef TOVIK_PLATFORM_WINDOWS_FAULTS_H_
#define TOVIK_PLATFORM_WINDOWS_FAULTS_H_

#include <windows.h>

namespace tovik {

// The calls are counted from 1 at inject_fault(): each CreateFileW of the
// run's files, ReadFile, WriteFile (of the files and of standard output)
// and CloseHandle. The opening and the close of an empty by name, the two
// steps of an empty through the handle, GetStdHandle and ExitProcess are
// recorded but not counted.
struct Fault {
  int call = 0;     // the struck call; 0: none
  DWORD error = 0;  // the struck call fails with this error
  // When not negative, the struck call, a write, stores this many bytes
  // and succeeds, in place of failing.
  int short_write_bytes = -1;
  // GetStdHandle() gives no handle, as for a process started without one.
  bool no_standard_output = false;
  // Every SetEndOfFile(), and every opening to empty by name, fails with
  // this error; 0: none.
  DWORD empty_error = 0;
  DWORD empty_by_name_error = 0;
  // At the end of the process, the recorded calls go to standard error,
  // one line each (write_calls()).
  bool report_calls = false;
};

// Plans `fault` for the calls from now on, in place of any earlier one,
// counts them from 1 again and forgets the calls recorded so far.
void inject_fault(const Fault& fault);

// Whether the struck call has been made.
bool plan_met();

// The status with which the process ends, whatever its own, when the end
// comes before the struck call (plan_met()).
inline constexpr int kPlanUnmet = 77;

// What a recorded call was, and what it was asked for.
enum class CallKind {
  kCreateFile,
  kReadFile,
  kWriteFile,
  kCloseHandle,
  kRewind,
  kSetEndOfFile,
  kStandardOutput,
  kExitProcess,
};
struct CallRecord {
  CallKind kind;
  char name[16];   // CreateFileW: the file's name, cut to fit
  char handle[8];  // which handle: "out", "in", "empty", "stdout", "?"
  DWORD access;    // CreateFileW's
  DWORD share;
  DWORD disposition;
  DWORD attributes;
  DWORD length;  // ReadFile's and WriteFile's; ExitProcess's status
};

// The calls recorded since inject_fault(), oldest first: at most
// kMaxRecordedCalls, and the later ones are dropped.
inline constexpr int kMaxRecordedCalls = 64;
int recorded_call_count();
const CallRecord& recorded_call(int i);

// Writes the recorded calls to `to`, one line each, such as
// "CreateFileW tovik.out access=40000000 share=3 disposition=2
// attributes=80" and "WriteFile out 5": the flags in hexadecimal, lengths
// and the status in decimal.
void write_calls(HANDLE to);

}  // namespace tovik

#endif  // TOVIK_PLATFORM_WINDOWS_FAULTS_H_
