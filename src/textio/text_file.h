// Buffered DOS text files: creating "tovik.out" and opening "tovik.in",
// reading one number per line, writing the answer line, and closing.
//
// Every operation here records a failure as the pending error (stop.h)
// instead of stopping, and does nothing when one is already pending. The
// caller runs check() right after each operation; open_files() and
// close_files() run their checks themselves.

#ifndef TOVIK_TEXTIO_TEXT_FILE_H_
#define TOVIK_TEXTIO_TEXT_FILE_H_

#include <stdint.h>

#include "platform/platform.h"

namespace tovik {

inline constexpr int kBufferSize = 128;
inline constexpr int kMaxTokenLength = 32;

inline constexpr uint16_t kModeClosed = 0xD7B0;
inline constexpr uint16_t kModeInput = 0xD7B1;
inline constexpr uint16_t kModeOutput = 0xD7B2;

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

// Creates (or empties) `name` for output. On failure stores the mapped code as
// the pending error and leaves `f` closed. The output guard (stop.h) watches
// the file from then until it closes cleanly.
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
// and the pending error kCodeBadNumber; a failed read stores its code. Does
// nothing and gives 0 when an error is already pending.
int32_t read_line_number(TextFile& f);

// Converts one token of `length` bytes: an optional sign, then decimal digits
// or '$' and hexadecimal digits. Gives false for a malformed token or one out
// of the 32-bit range, leaving *value untouched.
// REQUIRES: 0 <= length <= kMaxTokenLength.
bool convert_token(const uint8_t* token, int length, int32_t* value);

// Appends `value` in signed decimal and CR LF to the output buffer, writing the
// buffer out whenever it fills. Failures become the pending error
// (kCodeDiskFull for a short write). Does nothing when an error is already
// pending.
void write_result_line(TextFile& f, int32_t value);

// Closes `f`: an output file first writes out its buffer, and is released even
// when that write fails, after it has been emptied through its handle. A
// failure to release replaces the write's error. The file is closed
// afterwards in every case. Once the output has closed cleanly, an
// interrupt is ignored, so that the answer stays and the run ends with 0.
void close_file(TextFile& f);

// Closes `in` and checks, then closes `out` and checks. Can stop the program.
void close_files(TextFile& in, TextFile& out);

}  // namespace tovik

#endif  // TOVIK_TEXTIO_TEXT_FILE_H_
