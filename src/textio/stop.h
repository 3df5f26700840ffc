// The fatal stop and what leads to it: the pending error and its check, the
// report, the interrupt routine, and the guard that leaves no part of an
// answer in "tovik.out" when a run does not end cleanly.
//
// File operations record a failure as the pending error instead of
// stopping. The caller runs check() right after each operation, and check()
// turns a pending error into fatal_stop(), the program's only way to fail
// and the only code that prints.

#ifndef TOVIK_TEXTIO_STOP_H_
#define TOVIK_TEXTIO_STOP_H_

#include "base/places.h"
#include "platform/platform.h"

namespace tovik {

// The pending error: 0 when none. Only a fatal stop follows a code, so at
// most one error is ever reported.
int pending_error();
void set_pending_error(int code);
void clear_pending_error();

// Stops the program through fatal_stop() when an error is pending.
void check(Place place);

// Prepares the process before any file is touched: a keyboard interrupt,
// until the output holds the whole answer (release_file()), empties the
// output file if the guard says so and ends the program with status 255
// and no report; SIGXFSZ and SIGPIPE are blocked so that a
// file-size limit or a closed pipe shows up as a write error. Never stops
// the program; a step the system refuses is left out.
void prepare_process();

// The output guard. An answer is either whole in a cleanly closed
// "tovik.out" or not there at all: a write that failed halfway, a close
// that failed, a fatal stop or an interrupt must not leave part of one.
//
// Before the output file is created: this run has no file to empty yet.
void unguard_output();
// Once the output file `name` is created with `handle`: from now on a fatal
// stop or an interrupt empties it, through the handle while it is open, and
// by name (if the name has at most kMaxNameLength bytes) once it is gone or
// when that fails.
void guard_output(Handle handle, const char* name);
// Releases the handle of a file, the output's (`output`) under the guard,
// which it alone changes from then on: after a failed write (an error is
// pending) it first empties the file through the handle, the surest way to
// it; once the handle is gone, a stop or an interrupt empties the file by
// name; and once it is released with no error pending, the file holds the
// whole answer, and an interrupt is ignored from then on, so that the
// answer stays and the run ends with 0. A failed release becomes the
// pending error, in place of a write's; the handle is gone either way.
// Never stops the program.
void release_file(const Handle& handle, bool output);

inline constexpr int kMaxNameLength = 79;

inline constexpr int kMaxReportLength = 40;

// Writes the fatal report for `code` at `place` into `out` and gives its
// length: "Runtime error NNN at SSSS:OOOO." and CR LF, the code in at least
// three digits.
// REQUIRES: `out` has room for kMaxReportLength bytes.
int format_report(char* out, int code, Place place);

// Holds back interrupts, empties the output file if the guard says so,
// prints the fatal report on standard output and ends the process with the
// low 8 bits of `code` as its status. Open files are left open. A report
// that cannot be printed is lost; the status stays.
[[noreturn]] void fatal_stop(int code, Place place);

}  // namespace tovik

#endif  // TOVIK_TEXTIO_STOP_H_
