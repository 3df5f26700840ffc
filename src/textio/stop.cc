// The fatal stop, the pending error, the report, the interrupt routine and
// the output guard, over the platform layer.

#include "textio/stop.h"

#include <stdint.h>
#include <string.h>

#include "base/codes.h"
#include "platform/platform.h"

namespace tovik {
namespace {

uint16_t g_pending_error = 0;

// The output guard: how the output file stands, and so what a fatal stop
// or an interrupt must do to it so that no part of an answer stays behind.
enum OutputState : int {
  kNoPartLeft,   // no file created, or emptied already
  kHandleOpen,   // may hold part of an answer; empty it through its handle
  kHandleGone,   // may hold part of an answer; empty it by name
  kAnswerWhole,  // closed cleanly with the whole answer; leave it be
};

// The interrupt routine reads the guard: a signal handler on POSIX, a
// thread of its own on Windows. The compiler's atomic built-ins order each
// access with what it guards, for both; the C++ library's <atomic> is
// missing from the musl build.
int g_output_state = kNoPartLeft;
Handle g_output_handle = 0;
static_assert(__atomic_always_lock_free(sizeof g_output_state, nullptr) &&
              __atomic_always_lock_free(sizeof g_output_handle, nullptr));

// The output file's name, or "" when it was too long to keep, which leaves
// nothing to empty by name.
char g_output_name[kMaxNameLength + 1] = "";

int output_state() {
  return __atomic_load_n(&g_output_state, __ATOMIC_SEQ_CST);
}

void set_output_state(int state) {
  __atomic_store_n(&g_output_state, state, __ATOMIC_SEQ_CST);
}

// Empties the output file if it may hold part of an answer and it can be
// done: through its handle while that is open, the surest way, and by name
// once the handle is gone or when emptying through it failed. When every
// way fails, the file keeps what reached it. Does only what a POSIX signal
// handler may do, for the interrupt routine.
void empty_output() {
  const int state = output_state();
  if (state != kHandleOpen && state != kHandleGone) return;
  bool emptied =
      state == kHandleOpen &&
      platform_empty(__atomic_load_n(&g_output_handle, __ATOMIC_SEQ_CST));
  if (!emptied) {
    emptied = g_output_name[0] != '\0' && platform_empty_by_name(g_output_name);
  }
  if (emptied) set_output_state(kNoPartLeft);
}

// An interrupt leaves the output file empty, as a fatal stop does, and ends
// the process with 255 and no report. Once the answer is whole in the closed
// file, the run has done its work: the interrupt is ignored, and the run
// ends with 0. Runs as a signal handler on POSIX.
void on_interrupt() {
  if (output_state() == kAnswerWhole) return;
  empty_output();
  platform_exit(kCodeInterrupted);
}

void write_hex4(char* out, uint16_t value) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  for (int i = 3; i >= 0; --i) {
    out[i] = kHexDigits[value & 0xF];
    value = static_cast<uint16_t>(value >> 4);
  }
}

// Copies the text `s` to `out` and gives the position after it.
char* append(char* out, const char* s) {
  while (*s != '\0') *out++ = *s++;
  return out;
}

}  // namespace

int pending_error() { return g_pending_error; }

void set_pending_error(int code) {
  g_pending_error = static_cast<uint16_t>(code);
}

void clear_pending_error() { g_pending_error = 0; }

void check(Place place) {
  if (g_pending_error != 0) fatal_stop(g_pending_error, place);
}

void prepare_process() { platform_prepare_process(on_interrupt); }

void unguard_output() { set_output_state(kNoPartLeft); }

void guard_output(Handle handle, const char* name) {
  const size_t length = strlen(name);
  g_output_name[0] = '\0';
  if (length <= kMaxNameLength) memcpy(g_output_name, name, length + 1);
  __atomic_store_n(&g_output_handle, handle, __ATOMIC_SEQ_CST);
  set_output_state(kHandleOpen);
}

// The one call that releases a file, so that the compiler can keep the
// system's close inline in it. The handle is taken by reference and read
// after the empty, so that no register has to keep it across that call.
void release_file(const Handle& handle, bool output) {
  if (output) {
    // After a failed write, the file is emptied through its handle while
    // that is still open, the surest way to it.
    if (g_pending_error != 0) empty_output();
    if (output_state() == kHandleOpen) set_output_state(kHandleGone);
  }
  // The handle is gone afterwards, even when the close fails, and the
  // close's code replaces that of a failed write.
  const int code = platform_close(handle);
  if (code != 0) set_pending_error(code);
  if (output && g_pending_error == 0) set_output_state(kAnswerWhole);
}

// The digits are made by hand: snprintf() would bring the C library's
// formatting into a binary that is otherwise a few pages of its own
// (bench/README.md gives its size).
int format_report(char* out, int code, Place place) {
  char* p = append(out, "Runtime error ");
  const uint32_t c = static_cast<uint32_t>(code) & 0xFFFFu;
  if (c >= 10000) *p++ = static_cast<char>('0' + c / 10000);
  if (c >= 1000) *p++ = static_cast<char>('0' + c / 1000 % 10);
  *p++ = static_cast<char>('0' + c / 100 % 10);
  *p++ = static_cast<char>('0' + c / 10 % 10);
  *p++ = static_cast<char>('0' + c % 10);
  p = append(p, " at ");
  write_hex4(p, place.segment);
  p[4] = ':';
  write_hex4(p + 5, place.offset);
  p = append(p + 9, ".\r\n");
  return static_cast<int>(p - out);
}

void fatal_stop(int code, Place place) {
  // Once the stop has begun, an interrupt can change neither its report nor
  // its status.
  platform_hold_interrupts();
  empty_output();
  char report[kMaxReportLength];
  const int length = format_report(report, code, place);
  // A report that cannot be printed is lost; the exit status still carries
  // the code.
  Handle out = 0;
  if (platform_standard_output(&out)) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(report);
    int done = 0;
    int n = 1;
    while (done < length && n > 0 &&
           platform_write(out, bytes + done, length - done, &n) == 0) {
      done += n;
    }
  }
  platform_exit(code & 0xFF);
}

}  // namespace tovik
