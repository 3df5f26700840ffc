// Buffered DOS text files over the platform layer: the reader's line
// rules, the token converter, the writer and the closing.

#include "textio/text_file.h"

#include <stdint.h>
#include <string.h>

#include "base/codes.h"
#include "base/places.h"
#include "platform/platform.h"
#include "textio/stop.h"

namespace tovik {
namespace {

constexpr uint8_t kCtrlZ = 0x1A;
constexpr uint8_t kCr = 0x0D;
constexpr uint8_t kLf = 0x0A;
constexpr uint8_t kBlank = 0x20;
// The most digits that the long digit line's reader takes: nine cannot
// overflow 32 bits.
constexpr int kMaxLongLineDigits = 9;
constexpr int kMaxCutDigits = 4;
static_assert(kMaxCutDigits + 1 <= kCarryRoom,
              "a cut line fits before a block");

// Empties the input buffer and fills it from the file. Gives false at the end
// of the file and after a failed read, which becomes the pending error, so
// that the stage that asked ends as at the end of the file. The reader never
// asks again once an error is pending.
bool refill(TextFile& f) {
  int n = 0;  // a failed read leaves it so
  const int code =
      platform_read(f.handle, f.buffer + kCarryRoom, kBufferSize, &n);
  f.position = kCarryRoom;
  f.end = static_cast<uint16_t>(kCarryRoom + n);
  f.buffer[f.end] = 0;
  if (code != 0) set_pending_error(code);
  return code == 0 && n > 0;
}

// Gives the next input byte without consuming it, or -1 at the end of file.
int peek(TextFile& f) {
  if (f.position == f.end && !refill(f)) return -1;
  return f.buffer[f.position];
}

// Consumes the rest of the line: everything up to and including the next CR,
// and a LF right after it. A LF alone does not end a line. A 0x1A byte ends
// the text and stays unread.
void skip_line(TextFile& f) {
  for (;;) {
    const int c = peek(f);
    if (c < 0 || c == kCtrlZ) return;
    ++f.position;
    if (c == kCr) {
      if (peek(f) == kLf) ++f.position;
      return;
    }
  }
}

int decimal_digit(uint8_t c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

int hex_digit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Writes out the bytes waiting in the output buffer and empties it. Does
// nothing when an error is pending, so that nothing after a failure reaches
// the file.
void flush_output(TextFile& f) {
  const int length = f.position;
  f.position = 0;
  if (length == 0 || pending_error() != 0) return;
  int n = 0;
  const int code = platform_write(f.handle, f.buffer, length, &n);
  if (code != 0) {
    set_pending_error(code);
  } else if (n < length) {
    set_pending_error(kCodeDiskFull);
  }
}

void put_byte(TextFile& f, uint8_t byte) {
  f.buffer[f.position++] = byte;
  if (f.position == kBufferSize) flush_output(f);
}

// Opens `name` into `f` by `open` as a file of `mode`; `f` starts closed and
// empty either way.
void open_text_file(TextFile& f, const char* name,
                    int (*open)(const char* name, Handle* handle),
                    uint16_t mode) {
  f.mode = kModeClosed;
  f.position = 0;
  f.end = 0;
  f.buffer[0] = 0;
  const int code = open(name, &f.handle);
  if (code != 0) {
    set_pending_error(code);
    return;
  }
  f.mode = mode;
}

// Reads a line that is a run of 1 to 4 decimal digits and a CR LF, which
// is nearly every line, from the bytes in the buffer, and gives true; gives
// false and consumes nothing for any other.
[[gnu::always_inline]] inline bool read_short_digit_line(TextFile& f,
                                                         int32_t* value) {
  uint32_t v = 0;
  const int length = short_digit_line(f.buffer + f.position, &v);
  if (length == 0 || v > kMaxShortValue) return false;
  f.position = static_cast<uint16_t>(f.position + length);
  *value = static_cast<int32_t>(v);
  return true;
}

// Reads a line that is a run of 5 to 9 decimal digits and a CR LF from
// the bytes in the buffer, a digit at a time; nine digits cannot overflow.
bool read_long_digit_line(TextFile& f, int32_t* value) {
  const uint8_t* const p = f.buffer + f.position;
  int n = 0;
  uint32_t v = 0;
  for (uint32_t d; n < kMaxLongLineDigits && (d = p[n] - uint32_t{'0'}) <= 9;
       ++n) {
    v = v * 10 + d;
  }
  if (n < 5 || p[n] != kCr || p[n + 1] != kLf) return false;
  f.position = static_cast<uint16_t>(f.position + n + 2);
  *value = static_cast<int32_t>(v);
  return true;
}

// Gives the number of digits of a short line of digits that the end of
// the buffer cuts: what is left of the buffer is 1 to 4 digits and perhaps
// the CR after them. Gives 0 when nothing is left, and -1 when what is left
// is anything else.
int cut_line_digits(const TextFile& f) {
  const int left = f.end - f.position;
  if (left > kMaxCutDigits + 1) return -1;
  const uint8_t* const p = f.buffer + f.position;
  int digits = 0;
  while (digits < left && digits < kMaxCutDigits &&
         decimal_digit(p[digits]) >= 0) {
    ++digits;
  }
  if (left == 0 || (digits > 0 && (digits == left ||
                                   (digits + 1 == left && p[digits] == kCr)))) {
    return digits;
  }
  return -1;
}

// Reads the next block behind the cut line of `digits` digits that
// cut_line_digits() found, after moving the line in front of the place
// where the block lands. Gives true when the block brought bytes, so that
// the line now lies whole in the buffer. Otherwise gives false, with the
// number that the line holds in *value (0 for no line): the file has
// ended, or its read failed, which is pending.
//
// The file is read when a reader taking one byte at a time would read it:
// with no byte left, or only digits and perhaps their CR, it must read on
// before it has the number and the end of its line. At the end of the file
// it has taken the number; without its CR it then looks for the CR, and
// asks the file again. A file that has more by then (a terminal, a pipe
// that a second writer opens, a file that grows) brings the rest of the
// line, which is skipped: it is not a line of its own.
bool read_behind_cut_line(TextFile& f, int digits, int32_t* value) {
  const int left = f.end - f.position;
  // Eight bytes, a load and a store, are as cheap as the cut line's few;
  // the rest of them lands where the block will.
  uint8_t line[8];
  static_assert(sizeof line <= kBufferSlack, "a copy from the end fits");
  memcpy(line, f.buffer + f.position, sizeof line);
  memcpy(f.buffer + kCarryRoom - left, line, sizeof line);
  if (refill(f)) {
    f.position = static_cast<uint16_t>(kCarryRoom - left);
    return true;
  }
  // The line stays in front of the empty buffer.
  uint32_t v = 0;
  for (int i = 0; i < digits; ++i) {
    v = v * 10 +
        static_cast<uint32_t>(decimal_digit(f.buffer[kCarryRoom - left + i]));
  }
  if (digits > 0 && digits == left && pending_error() == 0) skip_line(f);
  *value = static_cast<int32_t>(v);
  return false;
}

// The general road of read_line_number(), for any line: blanks and
// control bytes before the number, any token, a line that goes on past the
// buffer, the end of the text.
[[gnu::noinline]] int32_t read_line_number_in_general(TextFile& f) {
  // Find the number: skip control bytes and blanks, but not the end of text.
  int c = peek(f);
  while (c >= 0 && c <= kBlank && c != kCtrlZ) {
    ++f.position;
    c = peek(f);
  }
  if (c < 0 || c == kCtrlZ) return 0;

  int32_t value = 0;
  if (read_short_digit_line(f, &value) || read_long_digit_line(f, &value)) {
    return value;
  }

  // Collect at most kMaxTokenLength bytes; the byte that ends the token, and
  // anything after the limit, are left for skip_line().
  uint8_t token[kMaxTokenLength];
  int length = 0;
  while (length < kMaxTokenLength && (c = peek(f)) > kBlank) {
    token[length++] = static_cast<uint8_t>(c);
    ++f.position;
  }

  if (!convert_token(token, length, &value)) {
    set_pending_error(kCodeBadNumber);
    return 0;
  }
  // A read that failed while the token was collected stays pending, and the
  // rest of the line is left alone.
  if (pending_error() == 0) skip_line(f);
  return value;
}

// Appends `value` in signed decimal and CR LF to the output buffer. The
// digits are made by hand, as the report's are (stop.cc says why).
void put_number_line(TextFile& f, int32_t value) {
  // The magnitude is taken in unsigned arithmetic so that -2147483648 needs
  // no special case.
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    put_byte(f, '-');
    magnitude = 0u - magnitude;
  }
  uint8_t digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<uint8_t>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) put_byte(f, digits[--count]);
  put_byte(f, kCr);
  put_byte(f, kLf);
}

}  // namespace

void create_output(TextFile& f, const char* name) {
  unguard_output();  // a failed creation leaves no file
  open_text_file(f, name, platform_create_output, kModeOutput);
  if (f.mode == kModeOutput) guard_output(f.handle, name);
}

void open_input(TextFile& f, const char* name) {
  open_text_file(f, name, platform_open_input, kModeInput);
}

void open_files(TextFile& in, TextFile& out) {
  create_output(out, "tovik.out");
  check(kPlaceCreateOutput);
  open_input(in, "tovik.in");
  check(kPlaceOpenInput);
}

int32_t read_line_number(TextFile& f) {
  if (pending_error() != 0) return 0;
  if (f.mode != kModeInput) {
    set_pending_error(kCodeNotOpenForInput);
    return 0;
  }

  // The usual line takes the short road, apart from the general one, so
  // that it stays short; so does the usual line that the end of a block
  // cuts, once the next block is behind it. The driver reads a line here
  // mostly where the buffer ends, so that comes first.
  int32_t value = 0;
  const int cut_digits = cut_line_digits(f);
  if (cut_digits >= 0 && !read_behind_cut_line(f, cut_digits, &value)) {
    return value;
  }
  if (read_short_digit_line(f, &value)) return value;
  if (read_long_digit_line(f, &value)) return value;
  return read_line_number_in_general(f);
}

bool convert_token(const uint8_t* token, int length, int32_t* value) {
  int i = 0;
  bool negative = false;
  if (i < length && (token[i] == '+' || token[i] == '-')) {
    negative = token[i] == '-';
    ++i;
  }
  if (i == length) return false;

  uint32_t v = 0;
  if (token[i] == '$') {
    if (++i == length) return false;
    for (; i < length; ++i) {
      const int digit = hex_digit(token[i]);
      if (digit < 0 || (v & 0xF0000000u) != 0) return false;
      v = v << 4 | static_cast<uint32_t>(digit);
    }
    // A hexadecimal token is a bit pattern; the sign negates the pattern.
    if (negative) v = 0u - v;
  } else {
    for (; i < length; ++i) {
      const int digit = decimal_digit(token[i]);
      if (digit < 0 || v >= 0x10000000u) return false;
      v = v * 10 + static_cast<uint32_t>(digit);
    }
    // A decimal token must keep its sign, which limits it to the 32-bit range.
    if (v != 0) {
      if (negative) v = 0u - v;
      const bool sign_bit = (v & 0x80000000u) != 0;
      if (sign_bit != negative) return false;
    }
  }
  *value = static_cast<int32_t>(v);
  return true;
}

// Of the shapes of these tests that do the same, this one keeps the
// aarch64 count where it was: bench/README.md says how code here moves the
// padding of a loop in `main`.
void write_result_line(TextFile& f, int32_t value, Place place) {
  if (f.mode == kModeOutput) {
    if (pending_error() == 0) put_number_line(f, value);
  } else if (pending_error() == 0) {
    set_pending_error(kCodeNotOpenForOutput);
  }
  check(place);
}

void close_file(TextFile& f) {
  if (f.mode != kModeInput && f.mode != kModeOutput) {
    set_pending_error(kCodeCloseNotOpen);
    return;
  }
  const bool output = f.mode == kModeOutput;
  if (output) flush_output(f);
  release_file(f.handle, output);
  f.mode = kModeClosed;
}

void close_files(TextFile& in, TextFile& out) {
  close_file(in);
  check(kPlaceCloseInput);
  close_file(out);
  check(kPlaceCloseOutput);
}

}  // namespace tovik
