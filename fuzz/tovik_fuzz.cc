// libFuzzer target: every byte string as "tovik.in", in memory.
//
// Each input goes through the reader on its own, number after number to the
// end of the text, and then through a whole run of the program. Besides the
// sanitizers' checks, a run must end in one of two ways: status 0 with no
// report and one decimal CR LF line in "tovik.out", or a report
// "Runtime error NNN at XXXX:XXXX." CR LF whose code is the status, with
// "tovik.out" empty.

#include <stdint.h>
#include <stdio.h>

#include <string>

#include "platform/memory.h"
#include "solver/solver.h"
#include "testing/report.h"
#include "textio/stop.h"
#include "textio/text_file.h"

namespace {

using tovik::MemoryText;

size_t g_input_size = 0;

void require(bool condition, const char* what) {
  if (condition) return;
  fprintf(stderr, "broken: %s\n", what);
  __builtin_trap();
}

// Reads numbers until the end of the text or the first error, checking
// that the buffer never runs past its bounds.
int read_everything() {
  static tovik::TextFile in;
  tovik::open_input(in, "tovik.in");
  require(tovik::pending_error() == 0, "tovik.in opens");
  // A number takes two bytes at least, its digit and a CR, so after this
  // many reads every later one gives 0 at the end of the text.
  for (size_t i = 0; i <= g_input_size / 2 + 1 && tovik::pending_error() == 0;
       ++i) {
    tovik::read_line_number(in);
    require(in.position <= in.end &&
                in.end <= tovik::kCarryRoom + tovik::kBufferSize,
            "the buffer stays in bounds");
  }
  tovik::close_file(in);
  return 0;
}

bool is_answer_line(MemoryText out) {
  size_t i = 0;
  if (i < out.size && out.bytes[i] == '-') ++i;
  const size_t digits = i;
  while (i < out.size && out.bytes[i] >= '0' && out.bytes[i] <= '9') ++i;
  const size_t count = i - digits;
  if (count == 0 || count > 10) return false;
  if (count > 1 && out.bytes[digits] == '0') return false;
  return i + 2 == out.size && out.bytes[i] == '\r' && out.bytes[i + 1] == '\n';
}

// Whether `report` is the fatal report of code `status`, at a place of
// four upper-case hexadecimal digits, ':' and four more.
bool is_report_of(MemoryText report, int status) {
  const std::string text(reinterpret_cast<const char*>(report.bytes),
                         report.size);
  const size_t at = text.find(" at ");
  if (at == std::string::npos) return false;
  const std::string place = text.substr(at + 4, 9);
  for (size_t i = 0; i < place.size(); ++i) {
    const char c = place[i];
    const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (i == 4 ? c != ':' : !hex) return false;
  }
  return place.size() == 9 &&
         text == tovik_testing::report(status, place.c_str());
}

}  // namespace

// libFuzzer calls the target by this fixed name.
extern "C" int LLVMFuzzerTestOneInput(  // NOLINT(readability-identifier-naming)
    const uint8_t* data, size_t size) {
  g_input_size = size;
  tovik::clear_pending_error();
  tovik::run_in_memory(read_everything, data, size);

  const int status = tovik::run_in_memory(tovik::run, data, size);
  const MemoryText out = tovik::memory_output();
  const MemoryText report = tovik::memory_report();
  if (status == 0) {
    require(report.size == 0, "a good run prints nothing");
    require(is_answer_line(out), "a good run writes one answer line");
  } else {
    require(is_report_of(report, status), "a stop prints its own code");
    require(out.size == 0, "a stop leaves tovik.out empty");
  }
  return 0;
}
