// The reader under every kind of read that a file, a terminal or a pipe
// gives: whole blocks, short reads, a read of 0 bytes before more comes,
// and a failed read. Lines are enumerated over the bytes that the line
// rules tell apart and read as the driver reads them, at every place where
// a block can end, against the rules followed a byte at a time
// (tests/memory_runs_test.cc runs the whole program the same way). This
// binary links the memory build of the platform layer, whose reads follow
// a plan.

#include <gtest/gtest.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/problem_limits.h"
#include "platform/memory.h"
#include "textio/stop.h"
#include "textio/text_file.h"

#ifndef TOVIK_READS_STRIDE
#define TOVIK_READS_STRIDE 1
#endif

namespace tovik {
namespace {

// The code of a failed read in these tests: any code not 106 would do.
constexpr int kReadFailure = 29;

// The most numbers a case reads: three, then at most three items.
constexpr int kMostNumbers = 6;

// What reading gave: the numbers up to and with the first that failed, the
// pending error after them, and how many times the file was read.
struct Outcome {
  std::array<int32_t, kMostNumbers> values{};
  int count = 0;
  int error = 0;
  size_t reads = 0;

  // A reader that reads too many numbers shows in the count alone.
  void take(int32_t value) {
    if (count < kMostNumbers) values[static_cast<size_t>(count)] = value;
    ++count;
  }
  bool operator==(const Outcome&) const = default;
};

std::string describe(const Outcome& o) {
  std::string text = "numbers";
  for (int i = 0; i < std::min(o.count, kMostNumbers); ++i) {
    text += ' ';
    text += std::to_string(o.values[static_cast<size_t>(i)]);
  }
  return text + ", error " + std::to_string(o.error) + ", " +
         std::to_string(o.reads) + " reads";
}

// The line rules, a byte at a time, over a buffer of 128 bytes that is
// filled only when a byte is needed and none is left. Reads go as `plan`
// says, as the memory build's do.
struct RulesReader {
  const std::string& file;
  const std::vector<MemoryRead>& plan;
  size_t at = 0;  // the place in the file of the next read
  uint8_t buffer[128] = {};
  size_t position = 0;
  size_t end = 0;
  Outcome outcome;

  // The next byte, not consumed, or -1 at the end of the file: a read of 0
  // bytes, a failed read, or any read after a failure, which is pending.
  int peek() {
    if (position < end) return buffer[position];
    if (outcome.error != 0) return -1;
    const size_t read = outcome.reads++;
    position = 0;
    end = 0;
    size_t n = std::min(sizeof buffer, file.size() - at);
    if (read < plan.size()) {
      if (plan[read].error != 0) {
        outcome.error = plan[read].error;
        return -1;
      }
      n = std::min(n, static_cast<size_t>(plan[read].bytes));
    }
    memcpy(buffer, file.data() + at, n);
    at += n;
    end = n;
    return n == 0 ? -1 : buffer[0];
  }

  int32_t read_number() {
    int c = peek();
    while (c >= 0 && c <= 0x20 && c != 0x1A) {
      ++position;
      c = peek();
    }
    if (c < 0 || c == 0x1A) return 0;
    uint8_t token[32];
    int length = 0;
    while (length < 32 && (c = peek()) > 0x20) {
      token[length++] = static_cast<uint8_t>(c);
      ++position;
    }
    int32_t value = 0;
    if (!convert_token(token, length, &value)) {
      outcome.error = 106;
      return 0;
    }
    if (outcome.error != 0) return value;
    while ((c = peek()) >= 0 && c != 0x1A) {
      ++position;
      if (c == '\r') {
        if (peek() == '\n') ++position;
        break;
      }
    }
    return value;
  }
};

Outcome read_by_the_rules(const std::string& file,
                          const std::vector<MemoryRead>& plan, int items) {
  RulesReader r{file, plan, 0, {}, 0, 0, {}};
  for (int i = 0; i < 3 + items && r.outcome.error == 0; ++i) {
    r.outcome.take(r.read_number());
  }
  return r.outcome;
}

// The program's reader, as the driver calls it: the pick count, the
// target and the item count one by one, then the items, as many buffered
// short lines of values up to the largest sum at a time as it may, and one
// by one where a batch stops. It stops at the first error, as the driver's
// checks would.
int g_items = 0;
Outcome g_outcome;

int read_as_the_driver() {
  static TextFile in;
  in = {};
  clear_pending_error();
  g_outcome = {};
  open_input(in, "tovik.in");
  for (int i = 0; i < 3 && pending_error() == 0; ++i) {
    g_outcome.take(read_line_number(in));
  }
  for (int left = g_items; left > 0 && pending_error() == 0;) {
    int n = read_buffered_lines(in, left, kMaxSum,
                                [](int32_t value) { g_outcome.take(value); });
    if (n == 0) {
      g_outcome.take(read_line_number(in));
      n = 1;
    }
    left -= n;
  }
  g_outcome.error = pending_error();
  g_outcome.reads = memory_reads();
  close_file(in);
  clear_pending_error();
  return 0;
}

Outcome read_by_the_program(const std::string& file,
                            const std::vector<MemoryRead>& plan, int items) {
  g_items = items;
  plan_memory_reads(plan.data(), plan.size());
  run_in_memory(read_as_the_driver,
                reinterpret_cast<const uint8_t*>(file.data()), file.size());
  plan_memory_reads(nullptr, 0);
  return g_outcome;
}

// The bytes that the line rules, or the reader's ways of taking short
// lines several bytes at a time, tell apart, each class with a few
// members that take turns.
const std::vector<std::string> kClasses = {
    "0123456789",  // digits
    "$",
    "ABCDEF",
    "abcdef",
    "GgxZ",  // letters past the hexadecimal ones
    "-",
    "+",
    " ",
    "\t",
    std::string("\x00\x01\x1f\x1b", 4),  // other control bytes
    "\r",
    "\n",
    "\x1a",
    "\x7f",
    "\x80\xff\xc0\xaf\xba",  // high bytes
    "\xb0\xb5\xb9",          // high bytes whose low half looks like a digit
    "/:?,.",                 // next to the digits
};

// The lines around the enumerated one: short digit lines of distinct
// values, so that a line read twice or left out shows.
const char* const kOtherLines[] = {"21\r\n", "3\r\n", "456\r\n",  "7\r\n",
                                   "89\r\n", "1\r\n", "2345\r\n", "6\r\n"};

// Where the enumerated line stands among the lines: the item count of
// the case, and the line's index (0 the pick count, 2 the item count, 3
// the first item, 3 + items the line after the last). Each reads the
// line through another call of the reader, or with another count of lines
// left to a batch of short lines.
struct Role {
  const char* name;
  int items;
  int line;
};
constexpr Role kRoles[] = {
    {"PickCount", 2, 0},         {"ItemCount", 2, 2},
    {"OnlyItem", 1, 3},          {"AfterTheOnlyItem", 1, 4},
    {"FirstOfTwoItems", 2, 3},   {"SecondOfTwoItems", 2, 4},
    {"AfterTwoItems", 2, 5},     {"FirstOfThreeItems", 3, 3},
    {"ThirdOfThreeItems", 3, 5}, {"AfterThreeItems", 3, 6},
};

// How the line ends: more lines follow, or it is the file's last line,
// with or without its CR LF.
enum class Tail { kMoreLines, kLastLine, kLastLineBare };

// The reads of a run. The first block ends at the cut, so the second read
// is the one that a cut line waits on.
const std::vector<std::vector<MemoryRead>> kPlans = {
    {},                                       // whole blocks
    {{128, 0}, {0, 0}},                       // 0 bytes once, at the cut
    {{128, 0}, {128, 0}, {0, 0}},             // 0 bytes a block on
    {{128, 0}, {1, 0}, {0, 0}},               // a byte, then 0 bytes
    {{128, 0}, {1, 0}},                       // a byte at the cut
    {{128, 0}, {3, 0}},                       // a few bytes at the cut
    {{128, 0}, {0, kReadFailure}},            // a failure at the cut
    {{128, 0}, {128, 0}, {0, kReadFailure}},  // a failure a block on
    {{0, 0}},                                 // 0 bytes before anything
    std::vector<MemoryRead>(300, {1, 0}),     // a byte at a time
};

// A file whose line `role.line` is `line`, its other lines from
// kOtherLines. With `cut` from 0 up, blank lines before the first number
// put the end of the first block after `cut` bytes of the line; with -1
// the file starts with its first line.
std::string file_of(const std::string& line, Role role, Tail tail, int cut) {
  std::string before;
  for (int i = 0; i < role.line; ++i) before += kOtherLines[i];
  std::string file;
  if (cut >= 0) {
    const size_t padding = 128 - before.size() - static_cast<size_t>(cut);
    if (padding % 2 != 0) file += ' ';
    for (size_t i = 0; i < padding / 2; ++i) file += "\r\n";
  }
  file += before + line;
  if (tail == Tail::kMoreLines) {
    for (int i = role.line + 1; i <= 4 + role.items; ++i) {
      file += kOtherLines[i];
    }
  }
  return file;
}

// Calls `each` with every body of up to four bytes over kClasses, in
// turn; `stride` above 1 takes every stride-th body of four bytes.
template <typename Each>
void for_each_body(size_t stride, Each each) {
  const size_t classes = kClasses.size();
  size_t count = 0;
  for (size_t length = 0; length <= 4; ++length) {
    size_t bodies = 1;
    for (size_t i = 0; i < length; ++i) bodies *= classes;
    for (size_t b = 0; b < bodies; ++b, ++count) {
      if (length == 4 && b % stride != 0) continue;
      std::string body;
      for (size_t i = 0, rest = b; i < length; ++i, rest /= classes) {
        const std::string& members = kClasses[rest % classes];
        body += members[(count + i) % members.size()];
      }
      each(body);
    }
  }
}

std::string printable(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte >= 0x21 && byte <= 0x7E && byte != '\\') {
      text += c;
    } else {
      char hex[8];
      snprintf(hex, sizeof hex, "\\x%02X", byte);
      text += hex;
    }
  }
  return text;
}

// Every enumerated line in one role, with each tail, at every cut, under
// every plan of reads: the program must read the numbers the rules read,
// fail where they fail, and read the file just as often.
class TextFileReads : public ::testing::TestWithParam<Role> {};

INSTANTIATE_TEST_SUITE_P(Lines, TextFileReads, ::testing::ValuesIn(kRoles),
                         [](const ::testing::TestParamInfo<Role>& info) {
                           return info.param.name;
                         });

TEST_P(TextFileReads, ReadEveryLineAsTheRulesDo) {
  const Role role = GetParam();
  int failures = 0;
  size_t cases = 0;
  for_each_body(TOVIK_READS_STRIDE, [&](const std::string& body) {
    for (const Tail tail :
         {Tail::kMoreLines, Tail::kLastLine, Tail::kLastLineBare}) {
      const std::string line =
          tail == Tail::kLastLineBare ? body : body + "\r\n";
      for (int cut = -1; cut <= static_cast<int>(line.size()); ++cut) {
        const std::string file = file_of(line, role, tail, cut);
        for (const std::vector<MemoryRead>& plan : kPlans) {
          ++cases;
          const Outcome expected = read_by_the_rules(file, plan, role.items);
          const Outcome got = read_by_the_program(file, plan, role.items);
          if (got == expected || ++failures > 10) continue;
          ADD_FAILURE() << "line \"" << printable(line) << "\", cut after "
                        << cut << " bytes, plan " << (&plan - kPlans.data())
                        << ": read " << describe(got) << ", the rules "
                        << describe(expected) << "\nfile \"" << printable(file)
                        << "\"";
        }
      }
    }
  });
  RecordProperty("cases", std::to_string(cases));
}

}  // namespace
}  // namespace tovik
