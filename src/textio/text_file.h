// Buffered DOS text files: creating "tovik.out" and opening "tovik.in",
// reading one number per line, writing the answer line, and closing.
//
// Every operation here records a failure as the pending error (stop.h)
// instead of stopping. Reading and writing do nothing while an error is
// pending; creating, opening and closing go ahead all the same, and their
// own failure replaces the pending code. The caller runs check() right
// after each operation; open_files(), write_result_line() and
// close_files() run their checks themselves.

#ifndef TOVIK_TEXTIO_TEXT_FILE_H_
#define TOVIK_TEXTIO_TEXT_FILE_H_

#include <stdint.h>
#include <string.h>

#include "base/places.h"
#include "platform/platform.h"
#include "textio/stop.h"

namespace tovik {

inline constexpr int kBufferSize = 128;
inline constexpr int kMaxTokenLength = 32;

// The largest number of a short line: four digits.
inline constexpr uint32_t kMaxShortValue = 9999;

inline constexpr uint16_t kModeClosed = 0xD7B0;
inline constexpr uint16_t kModeInput = 0xD7B1;
inline constexpr uint16_t kModeOutput = 0xD7B2;

// Room before the input's 128 bytes, for the start of a line that the end
// of the last block cut: it moves there, so that the line lies in one piece
// before the next block (text_file.cc says when).
inline constexpr int kCarryRoom = 8;

// Room after the buffer's 128 bytes: the 0 after the buffered bytes, and
// the rest of the eight bytes that a cut line's copy takes from its place
// (text_file.cc).
inline constexpr int kBufferSlack = 8;

// A file with a 128-byte buffer. Zero-initialised it is closed (mode 0 counts
// as closed). For input, each block lands at buffer[kCarryRoom], and
// buffer[position..end) holds bytes not yet read, a cut line's among them;
// buffer[end] holds 0, which ends any scan for digits without a bound of
// its own. For output, buffer[0..position) holds bytes not yet written.
struct TextFile {
  Handle handle;
  uint16_t mode;
  uint16_t position;
  uint16_t end;
  uint8_t buffer[kCarryRoom + kBufferSize + kBufferSlack];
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

// Gives the length of the line at p when it is a run of up to 4 decimal
// digits and a CR LF, with its number in *value, and 0 for any other line.
// A line of no digits gives a value above kMaxShortValue, which no four
// digits make, so that a caller that bounds the values rejects it with
// the same test.
//
// The digits are taken from one load of four bytes (SWAR): the digits
// become 0 to 9, a byte that is no digit shows in its high half, and the
// lowest such byte ends the run, or a bit past the four when all four are
// digits. The two bytes after the run must be CR LF, and two
// multiplications add up the digits, pairwise. Four digits keep every
// constant a 32-bit one.
// REQUIRES: p[0..5] may be read (the four bytes and a CR LF after them),
// and a 0 follows the bytes that hold data, so that a CR LF that matches
// lies inside them.
[[gnu::always_inline]] inline int short_digit_line(const uint8_t* p,
                                                   uint32_t* value) {
  uint32_t word;
  memcpy(&word, p, sizeof word);
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  word = __builtin_bswap32(word);  // the first byte the lowest
  constexpr uint16_t kCrLf = 0x0D0A;
#else
  constexpr uint16_t kCrLf = 0x0A0D;
#endif
  constexpr uint32_t kEachByte = 0x01010101u;
  const uint32_t digits = word ^ (kEachByte * '0');
  // Adding 6 carries a byte of 10 to 15 into its high half; a byte that is
  // already above 15 has it set. A carry out of a byte only reaches bytes
  // after the first that is no digit.
  const uint32_t no_digit =
      (digits | (digits + kEachByte * 6)) & (kEachByte * 0xF0);
  const uint32_t n =
      static_cast<uint32_t>(__builtin_ctzll(no_digit | uint64_t{1} << 32)) >> 3;
  uint16_t end;
  memcpy(&end, p + n, sizeof end);
  if (end != kCrLf) return 0;
  // The digits move to the top, so that the missing ones count as leading
  // zeros; what follows them falls out. Each byte that stays is a digit
  // from 0 to 9, so the pairs need no mask before they are added up. The
  // byte 0xFF below them falls out too, unless there are none: then it is
  // all there is, and it adds up to 24,600.
  uint32_t v =
      static_cast<uint32_t>((uint64_t{digits} << 32 | 0xFF) >> (8 * n));
  v = ((v * (10 << 8 | 1)) >> 8) & 0x00FF00FFu;
  v = (v * (100 << 16 | 1)) >> 16;
  *value = v;
  return static_cast<int>(n + 2);
}

// Reads numbers as read_line_number() would, handing each to `take`, but
// only numbers up to `largest` on lines of one to four digits and a CR LF
// that the buffer already holds: gives how many it read, and stops at the
// first other line, at the end of the buffered bytes, or after `most`. So
// it never reads the file and never fails; read_line_number() takes
// whatever it leaves. Gives 0 when an error is pending or `f` is not open
// for input. `take` may stop the program, and must not touch `f`; it may
// count on the bound, which then costs it nothing.
// REQUIRES: largest <= kMaxShortValue.
template <typename Take>
int read_buffered_lines(TextFile& f, int most, uint32_t largest, Take take) {
  if (pending_error() != 0 || f.mode != kModeInput) return 0;
  // The place in the buffer stays a local, which `take` cannot touch.
  const uint8_t* p = f.buffer + f.position;
  const auto take_line = [&p, largest, &take] {
    uint32_t value = 0;
    const int length = short_digit_line(p, &value);
    if (length == 0 || value > largest) return false;
    p += length;
    take(static_cast<int32_t>(value));
    return true;
  };
  // Two lines a round, so that the count of those left is kept once for
  // both.
  int left = most;
  for (;;) {
    if (left < 2) {
      if (left == 1 && take_line()) left = 0;
      break;
    }
    if (!take_line()) break;
    if (!take_line()) {
      --left;
      break;
    }
    left -= 2;
  }
  f.position = static_cast<uint16_t>(p - f.buffer);
  return most - left;
}

// Converts one token of `length` bytes: an optional sign, then decimal digits
// or '$' and hexadecimal digits. Gives false for a malformed token or one out
// of the 32-bit range, leaving *value untouched.
// REQUIRES: 0 <= length <= kMaxTokenLength.
bool convert_token(const uint8_t* token, int length, int32_t* value);

// Appends `value` in signed decimal and CR LF to the output buffer, writing the
// buffer out whenever it fills, and checks at `place`: a failure (105 when
// `f` is not open for output, kCodeDiskFull for a short write) or an error
// already pending, which leaves the buffer as it was, stops the program.
void write_result_line(TextFile& f, int32_t value, Place place);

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
