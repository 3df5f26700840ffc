// Buffered DOS text files, the pending error and the fatal stop.
//
// Every file operation here records a failure as the pending error instead of
// stopping. The caller runs check() right after each operation, and check()
// turns a pending error into fatal_stop(). open_files() and close_files() run
// their checks themselves. fatal_stop() is the program's only way to fail and
// the only code that prints.

#ifndef TOVIK_TEXTIO_TEXTIO_H_
#define TOVIK_TEXTIO_TEXTIO_H_

#include <stdint.h>

#include "platform/platform.h"

namespace tovik {

// Where a fatal stop happened, shown in the report as SSSS:OOOO. Every check
// site and every direct fatal stop has a place of its own; the numbers are
// fixed so that a report means the same thing in every build.
struct Place {
  uint16_t segment;
  uint16_t offset;
};

inline constexpr Place kPlaceCreateOutput{0x0001, 0x0001};
inline constexpr Place kPlaceOpenInput{0x0001, 0x0002};
inline constexpr Place kPlaceCloseInput{0x0001, 0x0003};
inline constexpr Place kPlaceCloseOutput{0x0001, 0x0004};

inline constexpr int kBufferSize = 128;
inline constexpr int kMaxNameLength = 79;
inline constexpr int kMaxTokenLength = 32;

inline constexpr uint16_t kModeClosed = 0xD7B0;
inline constexpr uint16_t kModeInput = 0xD7B1;
inline constexpr uint16_t kModeOutput = 0xD7B2;

// The program's own failure codes; the platform layer maps the system's
// failures onto the others.
inline constexpr int kErrorShortWrite = 101;
inline constexpr int kErrorCloseNotOpen = 103;
inline constexpr int kErrorNotInput = 104;
inline constexpr int kErrorNotOutput = 105;
inline constexpr int kErrorBadNumber = 106;

// A file with a 128-byte buffer. Zero-initialised it is closed (mode 0 counts
// as closed). For input, buffer[position..end) holds bytes not yet read and
// buffer[end] holds 0, which ends any scan for digits without a bound of
// its own; for output, buffer[0..position) holds bytes not yet written.
struct TextFile {
  Handle handle;
  uint16_t mode;
  uint16_t position;
  uint16_t end;
  uint8_t buffer[kBufferSize + 1];
};

// The pending error: 0 when none. Set by the file operations below.
int pending_error();
void set_pending_error(int code);
void clear_pending_error();

// Prepares the process before any file is touched: a keyboard interrupt
// empties the output file if it has not closed cleanly and ends the program
// with status 255 and no report, SIGXFSZ and SIGPIPE are blocked so that a
// file-size limit or a closed pipe shows up as a write error, and any closed
// standard stream is reopened on /dev/null. Never stops the program; a step
// the system refuses is left out.
void prepare_process();

// Creates (or empties) `name` for output. On failure stores the mapped code as
// the pending error and leaves `f` closed. The file is remembered until it
// closes cleanly, so that a fatal stop or an interrupt can empty it: through
// its handle while that is open, and by name (if the name has at most
// kMaxNameLength bytes) once it is gone.
void create_output(TextFile& f, const char* name);

// Opens `name` for reading only. On failure stores the mapped code as the
// pending error and leaves `f` closed.
void open_input(TextFile& f, const char* name);

// Creates "tovik.out" into `out` and checks, then opens "tovik.in" into `in`
// and checks. Stops the program on either failure, so a failed creation never
// touches the input.
void open_files(TextFile& in, TextFile& out);

// Reads the first number on the next line that holds one and moves past the
// end of its line (CR, or CR LF). Gives 0 with no error at the end of the text
// (end of file or a 0x1A byte, which stays unread). A malformed number gives 0
// and the pending error 106; a failed read stores its code. Does nothing and
// gives 0 when an error is already pending.
int32_t read_line_number(TextFile& f);

// Converts one token of `length` bytes: an optional sign, then decimal digits
// or '$' and hexadecimal digits. Gives false for a malformed token or one out
// of the 32-bit range, leaving *value untouched.
// REQUIRES: 0 <= length <= kMaxTokenLength.
bool convert_token(const uint8_t* token, int length, int32_t* value);

// Appends `value` in signed decimal and CR LF to the output buffer, writing the
// buffer out whenever it fills. Failures become the pending error (101 for a
// short write). Does nothing when an error is already pending.
void write_result_line(TextFile& f, int32_t value);

// Closes `f`: an output file first writes out its buffer, and is released even
// when that write fails, after it has been emptied through its handle. A
// failure to release replaces the write's error. The file is closed
// afterwards in every case. Once the output has closed cleanly, an
// interrupt is ignored, so that the answer stays and the run ends with 0.
void close_file(TextFile& f);

// Closes `in` and checks, then closes `out` and checks. Can stop the program.
void close_files(TextFile& in, TextFile& out);

// Stops the program through fatal_stop() when an error is pending.
void check(Place place);

inline constexpr int kMaxReportLength = 40;

// Writes the fatal report for `code` at `place` into `out` and gives its
// length: "Runtime error NNN at SSSS:OOOO." and CR LF, the code in at least
// three digits.
// REQUIRES: `out` has room for kMaxReportLength bytes.
int format_report(char* out, int code, Place place);

// Holds back interrupts, empties the output file if one was created and has
// not closed cleanly, prints the fatal report on standard output and ends
// the process with the low 8 bits of `code` as its status. Open files are
// left open. A report that cannot be printed is lost; the status stays.
[[noreturn]] void fatal_stop(int code, Place place);

}  // namespace tovik

#endif  // TOVIK_TEXTIO_TEXTIO_H_
