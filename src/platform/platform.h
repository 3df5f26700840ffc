// The system services that the text layer stands on: files, standard
// output, interrupts and the end of the process.
//
// One module per system implements them: posix.cc over POSIX and
// windows.cc over the Win32 API. Each module turns its own system's
// failures into the program's codes (codes.h), so the layers above never
// see errno or GetLastError(). Test builds swap what lies beneath: the
// fault builds link posix.cc and windows.cc over calls that fail on
// purpose (posix_faults.h, windows_faults.h), and the fuzzer and the
// reader's enumeration tests link memory.cc in place of a system module
// (memory.h).

#ifndef TOVIK_PLATFORM_PLATFORM_H_
#define TOVIK_PLATFORM_PLATFORM_H_

#include <stdint.h>

namespace tovik {

// An open file: a POSIX descriptor or a Win32 HANDLE, which this is wide
// enough to hold.
using Handle = intptr_t;

// The file calls give 0 on success and the program's code for the
// system's failure otherwise; a call that the system interrupts is made
// again. None of them stops the program. A file that the program opens
// never takes the number of a standard stream (0, 1 or 2 on POSIX), so
// that the report can never land in it; the first file that would have
// taken one shows that a stream was closed, and on POSIX every closed
// stream is then reopened on /dev/null.

// Creates `name` for writing with normal attributes, or empties the file
// that has that name, and gives its handle in *handle.
int platform_create_output(const char* name, Handle* handle);

// Opens the existing file `name` for reading only.
int platform_open_input(const char* name, Handle* handle);

// Reads up to `length` bytes into `buffer` and gives their number in
// *count: 0 at the end of the file.
int platform_read(Handle handle, uint8_t* buffer, int length, int* count);

// Writes `length` bytes from `buffer` and gives in *count how many the
// system took, which a full disk can make fewer than asked.
int platform_write(Handle handle, const uint8_t* buffer, int length,
                   int* count);

// Releases `handle`, which is gone afterwards even when this fails.
int platform_close(Handle handle);

// Empties the open file `handle` and gives whether it could.
// Used only on the way to a fatal stop or from the interrupt routine, and
// safe there: it does only what a POSIX signal handler may do.
bool platform_empty(Handle handle);

// Empties the file `name`, whose handle is gone, under the
// same rules as platform_empty(). A FIFO without a reader is left alone
// rather than waited for.
bool platform_empty_by_name(const char* name);

// Gives the handle of standard output in *handle, or false when the
// process has none (a Windows program may be started without one).
bool platform_standard_output(Handle* handle);

// Sets up the process before any file is touched. `on_interrupt` runs when
// the user interrupts the program from the keyboard (SIGINT, or Ctrl+C and
// Ctrl+Break on a Windows console), unless an inherited SIGINT is ignored.
// It ends the process, or returns to let the program go on as if nothing
// had happened, and may only do what a POSIX signal handler may do. A write to
// a closed pipe or past a file-size limit fails instead of ending the process.
// Never fails; a step the system refuses is left out.
void platform_prepare_process(void (*on_interrupt)());

// From now until the process ends, an interrupt never runs `on_interrupt`:
// the process ends as it was going to. On Windows this also waits for an
// `on_interrupt` that has already begun, and which may end the process
// first. Call it from the main thread only.
void platform_hold_interrupts();

// Ends the process at once with `status`. A coverage build
// (TOVIK_COVERAGE) first saves its counts, which _exit() would lose.
[[noreturn]] void platform_exit(int status);

}  // namespace tovik

#endif  // TOVIK_PLATFORM_PLATFORM_H_
