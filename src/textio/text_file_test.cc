// The text files over the system's real files: the reader's line rules,
// the converter, the writer and the closing. Every test here runs on every
// system, Windows included.

#include "textio/text_file.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/places.h"
#include "testing/folder_test.h"
#include "textio/stop.h"

namespace tovik {
namespace {

// Each test in a scratch folder of its own.
class TextFileTest : public tovik_testing::FolderTest {
 protected:
  // Reads `count` numbers from a file holding `bytes`, stopping early when an
  // error becomes pending. With `batch` above 0 it reads as the driver reads
  // its items: as many buffered short lines of numbers up to `largest` as it
  // may, at most `batch` at a time, and one number on its own where they
  // stop.
  std::vector<int32_t> read_numbers(const std::string& bytes, int count,
                                    int batch = 0,
                                    uint32_t largest = kMaxShortValue) {
    std::ofstream(path("in"), std::ios::binary) << bytes;
    TextFile f{};
    open_input(f, path("in").c_str());
    EXPECT_EQ(pending_error(), 0);
    std::vector<int32_t> values;
    while (static_cast<int>(values.size()) < count && pending_error() == 0) {
      const int most = std::min(batch, count - static_cast<int>(values.size()));
      if (batch == 0 ||
          read_buffered_lines(f, most, largest, [&](int32_t value) {
            values.push_back(value);
          }) == 0) {
        values.push_back(read_line_number(f));
      }
    }
    // Closing an input file leaves the pending error as it is.
    close_file(f);
    return values;
  }
};

struct TokenCase {
  const char* token;
  bool ok;
  int32_t value;
};

TEST(TextFile, ConvertsTokens) {
  const TokenCase cases[] = {
      {"0", true, 0},
      {"7", true, 7},
      {"+7", true, 7},
      {"-0", true, 0},
      {"007", true, 7},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"0000000000000000000000000000012", true, 12},
      {"$1f", true, 31},
      {"$1F", true, 31},
      {"-$10", true, -16},
      {"+$a", true, 10},
      {"$9", true, 9},
      {"$90", true, 144},
      {"$FFFFFFFF", true, -1},
      {"$80000000", true, INT32_MIN},
      {"-$80000000", true, INT32_MIN},
      {"$00000000000000000000000000007", true, 7},
      {"2147483648", false, 0},
      {"-2147483649", false, 0},
      {"4294967296", false, 0},
      {"2684354560", false, 0},
      {"$100000000", false, 0},
      // A top digit of 8 to F sets the sign bit, which is still a set bit
      // pushed out by one more digit.
      {"$800000002", false, 0},
      {"$F00000000", false, 0},
      {"$FFFFFFFF0", false, 0},
      {"$0FFFFFFFF", true, -1},
      {"12a", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"-$", false, 0},
      {"1,5", false, 0},
      {"1.5", false, 0},
      {"++5", false, 0},
      {"5-", false, 0},
      {"$g", false, 0},
      {"$G", false, 0},
      {"$aG", false, 0},
      {"$$1", false, 0},
      {"0x10", false, 0},
      {"9\xff", false, 0},
  };
  for (const TokenCase& c : cases) {
    const std::string token = c.token;
    int32_t value = 12345;
    const bool ok =
        convert_token(reinterpret_cast<const uint8_t*>(token.data()),
                      static_cast<int>(token.size()), &value);
    EXPECT_EQ(ok, c.ok) << token;
    EXPECT_EQ(value, c.ok ? c.value : 12345) << token;
  }
}

struct ReadCase {
  const char* what;
  std::string bytes;
  std::vector<int32_t> values;
  int error;
};

TEST_F(TextFileTest, FollowsTheLineRules) {
  const std::string zeros32(32, '0');
  const std::string ctrl_z = "\x1a";
  // 126 blanks put the digits of 12345 on bytes 127 to 131.
  const std::string straddle = std::string(126, ' ') + "12345\r\n9\r\n";
  // 127 bytes before the CR put it on byte 128 and its LF on byte 129.
  const std::string split_crlf = std::string(126, ' ') + "4\r\n9\r\n";
  // Trailing blanks leave room for a whole short line in the buffer, which
  // the reader takes in one pass when it is digits and CR LF.
  const std::string room(16, ' ');
  const ReadCase cases[] = {
      {"CR LF lines", "2\r\n5\r\n3\r\n", {2, 5, 3, 0}, 0},
      {"CR LF lines with room", "2\r\n5\r\n3\r\n" + room, {2, 5, 3, 0}, 0},
      {"CR-only lines with room", "2\r5\r3\r" + room, {2, 5, 3, 0}, 0},
      {"rest of a line with room", "3 4\r\n5\r\n" + room, {3, 5, 0}, 0},
      {"leading zeros with room", "007\r\n+7\r\n" + room, {7, 7, 0}, 0},
      {"CR-only lines", "2\r5\r3\r", {2, 5, 3, 0}, 0},
      {"LF-only lines read only the first", "2\n5\n3\n", {2, 0, 0}, 0},
      {"rest of a line is ignored", "3 4\r\n5\r\n", {3, 5}, 0},
      {"junk after a number", "3 x,y\r\n5 $$\r\n", {3, 5}, 0},
      {"blank and blank-only lines", "\r\n   \r\n\t\r\n8\r\n", {8}, 0},
      {"control bytes before a number",
       std::string("\0\x01\x1f 9\r\n", 7),
       {9},
       0},
      {"LF after CR LF is skipped", "1\r\n\n2\r\n", {1, 2}, 0},
      {"CR CR", "1\r\r2\r", {1, 2}, 0},
      {"no final line end", "1\r\n2", {1, 2, 0}, 0},
      {"empty file", "", {0, 0}, 0},
      {"0x1A first", ctrl_z + "5\r\n", {0, 0}, 0},
      {"0x1A ends the text", "7\r\n" + ctrl_z + "8\r\n", {7, 0, 0}, 0},
      {"0x1A ends a token", "7" + ctrl_z + "8\r\n", {7, 0}, 0},
      {"0x1A stops the line skip", "7 x\x1a\r\n8\r\n", {7, 0}, 0},
      {"32-byte token", zeros32 + "12\r\n7\r\n", {0, 7}, 0},
      {"33rd byte malformed is skipped", zeros32 + "x\r\n7\r\n", {0, 7}, 0},
      {"exactly 32 bytes", std::string(30, '0') + "17\r\n7\r\n", {17, 7}, 0},
      {"33 bytes lose the last",
       std::string(31, '0') + "17\r\n7\r\n",
       {1, 7},
       0},
      {"32nd byte malformed", std::string(31, '0') + "x\r\n", {0}, 106},
      {"number across the 128th byte", straddle, {12345, 9}, 0},
      {"CR LF across the 128th byte", split_crlf, {4, 9}, 0},
      {"CR alone as the 128th byte",
       std::string(126, ' ') + "4\r5\r",
       {4, 5},
       0},
      // The LF of the first block's "5" CR LF is still in the buffer right
      // after the short last block's CR, and must not count as its LF.
      {"short last block ending in a CR",
       "5\r\n7" + std::string(kBufferSize - 6, ' ') + "\r\n3\r",
       {5, 7, 3, 0},
       0},
      {"nine digits", "123456789\r\n7\r\n", {123456789, 7}, 0},
      {"five digits after a blank", " 12345\r\n7\r\n", {12345, 7}, 0},
      {"nine digits after a blank", "\t123456789\r\n7\r\n", {123456789, 7}, 0},
      {"ten digits", "2147483647\r\n7\r\n", {2147483647, 7}, 0},
      {"ten digits out of range", "2147483648\r\n7\r\n", {0}, 106},
      {"nine digits and a letter", "123456789x\r\n", {0}, 106},
      {"digits up to the 128th byte",
       std::string(125, ' ') + "123\r\n9\r\n",
       {123, 9},
       0},
      {"malformed number", "5\r\n12a\r\n7\r\n", {5, 0}, 106},
      {"malformed high byte", "\x80\r\n", {0}, 106},
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(read_numbers(c.bytes, static_cast<int>(c.values.size())),
              c.values)
        << c.what;
    EXPECT_EQ(pending_error(), c.error) << c.what;
    clear_pending_error();
  }
}

// The line rules read from a string, one byte at a time, with no buffer.
// Gives the numbers, stopping after a malformed one, which gives 0.
std::vector<int32_t> read_by_the_rules(const std::string& bytes, int count,
                                       int* error) {
  std::vector<int32_t> values;
  size_t at = 0;
  auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  *error = 0;
  for (int n = 0; n < count; ++n) {
    while (at < bytes.size() && byte(at) <= 0x20 && byte(at) != 0x1A) ++at;
    if (at == bytes.size() || byte(at) == 0x1A) {
      values.push_back(0);
      continue;
    }
    uint8_t token[kMaxTokenLength];
    int length = 0;
    while (length < kMaxTokenLength && at < bytes.size() && byte(at) > 0x20) {
      token[length++] = byte(at++);
    }
    int32_t value = 0;
    if (!convert_token(token, length, &value)) {
      values.push_back(0);
      *error = 106;
      break;
    }
    values.push_back(value);
    while (at < bytes.size() && byte(at) != 0x1A) {
      if (byte(at++) == '\r') {
        if (at < bytes.size() && byte(at) == '\n') ++at;
        break;
      }
    }
  }
  return values;
}

// Random texts that cross the 128-byte blocks in every way, read as the
// rules say, one number at a time and as the driver reads its items: bytes
// drawn one by one, mostly digits and CR LF, and whole lines of up to ten
// digits with every kind of end, which the readers of short digit lines
// take apart.
TEST_F(TextFileTest, ReadsRandomLinesAsTheRulesSay) {
  // Besides digits: the bytes just below and above them, and two with the
  // high bit set, which a reader of eight bytes at a time might take for
  // digits.
  static const char kBytes[] =
      "0123456789000111\r\n\r\n\r\n \t+-$x\n/:?\xb5\xcc";
  static const char* const kEnds[] = {"\r\n",  "\r\n",  "\r\n",   "\r",   "\n",
                                      " \r\n", "x\r\n", "\r\r\n", "\x1a", "",
                                      ":\r\n", "/\r\n", "?\r\n"};
  std::mt19937 random(128);
  auto below = [&](int n) {
    return std::uniform_int_distribution<int>(0, n - 1)(random);
  };
  for (int round = 0; round < 800; ++round) {
    std::string bytes;
    if (round % 2 == 0) {
      const int size = below(601);
      for (int i = 0; i < size; ++i) bytes += kBytes[below(sizeof kBytes - 1)];
    } else {
      const int lines = below(120);
      for (int i = 0; i < lines; ++i) {
        if (below(20) == 0) bytes += " ";
        const int digits = below(20) == 0 ? below(11) : 1 + below(4);
        for (int d = 0; d < digits; ++d)
          bytes += static_cast<char>('0' + below(10));
        bytes += kEnds[below(sizeof kEnds / sizeof kEnds[0])];
      }
    }
    if (round % 10 == 0) bytes += '\x1a';
    const int count = 140;
    int error = 0;
    const std::vector<int32_t> expected =
        read_by_the_rules(bytes, count, &error);
    // In batches the short lines stop at a bound too: the largest short
    // number, or one that some of them pass.
    const int batch = 1 + below(30);
    for (const auto& [batch_size, largest] :
         {std::pair{0, kMaxShortValue}, std::pair{batch, kMaxShortValue},
          std::pair{batch, 500u}}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", batch " +
                   std::to_string(batch_size) + " up to " +
                   std::to_string(largest));
      EXPECT_EQ(read_numbers(bytes, count, batch_size, largest), expected);
      EXPECT_EQ(pending_error(), error);
      clear_pending_error();
    }
  }
}

// Every line of the kinds the reader tells apart, with every end, cut by
// the end of the first block at each of its bytes: the reader must read
// the same numbers as the rules, whichever road it takes across the cut.
TEST_F(TextFileTest, ReadsEveryCutLineAsTheRulesSay) {
  constexpr size_t kBlock = 128;  // the size of each read
  static const char* const kLines[] = {
      "7", "12", "123", "1234", "12345", "123456789", " 12", "1x", "+12", ""};
  static const char* const kEnds[] = {"\r\n", "\r",   "\r\r\n", " \r\n",
                                      "\n",   "\x1a", ""};
  for (const char* line : kLines) {
    for (const char* end : kEnds) {
      const std::string whole = std::string(line) + end;
      for (size_t cut = 0; cut <= whole.size(); ++cut) {
        // A first line that fills the block up to the cut.
        std::string bytes = "9";
        bytes.append(kBlock - cut - 3, ' ');
        bytes += "\r\n" + whole + "5\r\n6\r\n";
        int error = 0;
        const std::vector<int32_t> expected =
            read_by_the_rules(bytes, 4, &error);
        for (const int batch : {0, 3}) {
          SCOPED_TRACE("line \"" + whole + "\" cut after " +
                       std::to_string(cut) + ", batch " +
                       std::to_string(batch));
          EXPECT_EQ(read_numbers(bytes, 4, batch), expected);
          EXPECT_EQ(pending_error(), error);
          clear_pending_error();
        }
      }
    }
  }
}

TEST_F(TextFileTest, PendingErrorStopsReadingAndWriting) {
  std::ofstream(path("in"), std::ios::binary) << "1\r\n2\r\n";
  TextFile f{};
  open_input(f, path("in").c_str());
  set_pending_error(106);
  EXPECT_EQ(read_line_number(f), 0);
  clear_pending_error();
  EXPECT_EQ(read_line_number(f), 1);
  close_file(f);

  // A line waiting in the buffer does not reach the file after a failure,
  // but the file still closes; and a line written after a failure stops
  // the program with that failure's code.
  TextFile out{};
  create_output(out, path("out").c_str());
  write_result_line(out, 12, kPlaceWriteAnswer);
  set_pending_error(106);
  EXPECT_EXIT(write_result_line(out, 34, kPlaceWriteAnswer),
              ::testing::ExitedWithCode(106), "");
  close_file(out);
  EXPECT_EQ(out.mode, kModeClosed);
  EXPECT_EQ(pending_error(), 106);
  EXPECT_EQ(file_bytes("out"), "");
}

// Calls outside the program's fixed order keep the module's rules: nothing
// is buffered or written while an error is pending, a file opened again
// starts empty, and the buffered reader reads only an input file with no
// error pending.
TEST_F(TextFileTest, KeepsItsRulesOutsideTheFixedOrder) {
  {
    SCOPED_TRACE("a line written while an error is pending stops the run");
    TextFile out{};
    create_output(out, path("out").c_str());
    EXPECT_EXIT(
        {
          set_pending_error(106);
          write_result_line(out, 34, kPlaceWriteAnswer);
        },
        ::testing::ExitedWithCode(106), "");
    close_file(out);
    EXPECT_EQ(pending_error(), 0);
    EXPECT_EQ(file_bytes("out"), "");
  }
  {
    SCOPED_TRACE("a buffer is not written out while an error is pending");
    TextFile out{};
    create_output(out, path("out").c_str());
    // Without the guard, which would empty the file anyway, what the close
    // writes shows.
    unguard_output();
    for (int i = 0; i < 12; ++i) {
      write_result_line(out, -1000000, kPlaceWriteAnswer);  // 120 bytes
    }
    set_pending_error(106);
    // A line would fill the buffer, and write it out.
    EXPECT_EXIT(write_result_line(out, -1000000, kPlaceWriteAnswer),
                ::testing::ExitedWithCode(106), "");
    EXPECT_EQ(file_bytes("out"), "");
    close_file(out);
    EXPECT_EQ(file_bytes("out"), "");
    clear_pending_error();
  }
  {
    SCOPED_TRACE("a file opened again does not read its old buffer");
    std::ofstream(path("in"), std::ios::binary) << "1\r\n2\r\n";
    std::ofstream(path("other"), std::ios::binary) << "7\r\n";
    TextFile in{};
    open_input(in, path("in").c_str());
    EXPECT_EQ(read_line_number(in), 1);
    close_file(in);
    open_input(in, path("other").c_str());
    EXPECT_EQ(read_line_number(in), 7);
    EXPECT_EQ(read_line_number(in), 0);
    close_file(in);
    EXPECT_EQ(pending_error(), 0);
  }
  int taken = 0;
  const auto take = [&taken](int32_t) { ++taken; };
  {
    SCOPED_TRACE("the buffered reader reads no file open for output");
    TextFile out{};
    out.mode = kModeOutput;
    memcpy(out.buffer, "7\r\n", 4);
    EXPECT_EQ(read_buffered_lines(out, 5, kMaxShortValue, take), 0);
    EXPECT_EQ(taken, 0);
    EXPECT_EQ(pending_error(), 0);
  }
  {
    SCOPED_TRACE("the buffered reader reads nothing while an error is pending");
    std::ofstream(path("in"), std::ios::binary) << "1\r\n2\r\n";
    TextFile in{};
    open_input(in, path("in").c_str());
    EXPECT_EQ(read_line_number(in), 1);  // the rest is buffered now
    set_pending_error(106);
    EXPECT_EQ(read_buffered_lines(in, 5, kMaxShortValue, take), 0);
    EXPECT_EQ(taken, 0);
    clear_pending_error();
    EXPECT_EQ(read_buffered_lines(in, 5, kMaxShortValue, take), 1);
    EXPECT_EQ(taken, 1);
    close_file(in);
  }
}

TEST_F(TextFileTest, ReportsAFolderAsAccessDenied) {
  TextFile f{};
  open_input(f, dir().c_str());
#ifdef _WIN32
  // Windows refuses to open a folder as a file.
  EXPECT_EQ(pending_error(), 5);
  EXPECT_NE(f.mode, kModeInput);
#else
  // POSIX opens a folder for reading, and reading it fails with EISDIR.
  ASSERT_EQ(pending_error(), 0);
  EXPECT_EQ(read_line_number(f), 0);
  EXPECT_EQ(pending_error(), 5);
  clear_pending_error();
  close_file(f);
#endif
}

TEST_F(TextFileTest, ReportsOpenFailures) {
  TextFile f{};
  open_input(f, path("missing").c_str());
  EXPECT_EQ(pending_error(), 2);
  EXPECT_NE(f.mode, kModeInput);
  clear_pending_error();
  create_output(f, path("missing/out").c_str());
  EXPECT_EQ(pending_error(), 3);
  EXPECT_NE(f.mode, kModeOutput);
}

// Reading a file not open for input is 104, writing one not open for
// output 105, and closing one that is not open 103.
TEST_F(TextFileTest, RejectsOperationsInTheWrongMode) {
  // A file that was never opened counts as closed.
  TextFile never_opened{};
  EXPECT_EQ(read_line_number(never_opened), 0);
  EXPECT_EQ(pending_error(), 104);
  clear_pending_error();
  EXPECT_EXIT(write_result_line(never_opened, 1, kPlaceWriteAnswer),
              ::testing::ExitedWithCode(105), "");

  TextFile f{};
  close_file(f);
  EXPECT_EQ(pending_error(), 103);
  clear_pending_error();
  create_output(f, path("out").c_str());
  read_line_number(f);
  EXPECT_EQ(pending_error(), 104);
  clear_pending_error();
  close_file(f);
  EXPECT_EXIT(write_result_line(f, 1, kPlaceWriteAnswer),
              ::testing::ExitedWithCode(105), "");
  close_file(f);
  EXPECT_EQ(pending_error(), 103) << "closing a closed file";
}

TEST_F(TextFileTest, WritesSignedDecimalLines) {
  const struct {
    int32_t value;
    const char* bytes;
  } cases[] = {
      {0, "0\r\n"},
      {-5, "-5\r\n"},
      {104, "104\r\n"},
      {2147483647, "2147483647\r\n"},
      {INT32_MIN, "-2147483648\r\n"},
  };
  for (const auto& c : cases) {
    TextFile f{};
    create_output(f, path("out").c_str());
    write_result_line(f, c.value, kPlaceWriteAnswer);
    // Nothing reaches the file before the buffer fills or the file closes.
    EXPECT_EQ(file_bytes("out"), "");
    close_file(f);
    EXPECT_EQ(pending_error(), 0);
    EXPECT_EQ(file_bytes("out"), c.bytes);
  }
}

TEST_F(TextFileTest, WritesOutAFullBuffer) {
  // Thirty lines of ten bytes, and twelve and one of nine, which leave a
  // single byte for the close to write.
  for (const int last : {-1029, 1234567}) {
    TextFile f{};
    create_output(f, path("out").c_str());
    std::string expected;
    for (int32_t i = 0; i < (last < 0 ? 30 : 12); ++i) {
      write_result_line(f, -1000000 - i, kPlaceWriteAnswer);
      expected += std::to_string(-1000000 - i) + "\r\n";
      // Exactly the whole buffers written so far are in the file.
      EXPECT_EQ(file_bytes("out").size(),
                expected.size() / kBufferSize * kBufferSize);
    }
    if (last > 0) {
      write_result_line(f, last, kPlaceWriteAnswer);
      expected += "1234567\r\n";
      EXPECT_EQ(file_bytes("out").size(), static_cast<size_t>(kBufferSize));
    }
    close_file(f);
    EXPECT_EQ(file_bytes("out"), expected) << expected.size() << " bytes";
  }
}

TEST_F(TextFileTest, ReportsWriteFailureAtClose) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no full device like /dev/full";
#endif
  if (!std::filesystem::exists("/dev/full")) {
    GTEST_SKIP() << "there is no /dev/full";
  }
  TextFile f{};
  create_output(f, "/dev/full");
  ASSERT_EQ(pending_error(), 0);
  write_result_line(f, 7, kPlaceWriteAnswer);
  EXPECT_EQ(pending_error(), 0);
  close_file(f);
  EXPECT_EQ(pending_error(), 101);
  EXPECT_EQ(f.mode, kModeClosed);
}

TEST(TextFile, RejectsAnEmptyToken) {
  int32_t value = 7;
  EXPECT_FALSE(convert_token(nullptr, 0, &value));
  EXPECT_EQ(value, 7);
}

}  // namespace
}  // namespace tovik
