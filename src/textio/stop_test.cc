// The fatal stop: its report, its status, and what it and an interrupt
// leave in the output file. Every test here runs on every system, Windows
// included, but for those that raise SIGINT.

#include "textio/stop.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "base/codes.h"
#include "base/places.h"
#include "platform/platform.h"
#include "testing/folder_test.h"
#include "testing/scratch.h"
#include "textio/text_file.h"

namespace tovik {
namespace {

using StopTest = tovik_testing::FolderTest;

// The longest name that the guard keeps, spelled out apart from
// kMaxNameLength so that a change to it shows here.
constexpr size_t kLongestName = 79;

TEST(Stop, FormatsTheFatalReport) {
  const struct {
    int code;
    Place place;
    const char* report;
  } cases[] = {
      {2, {0x0001, 0x0002}, "Runtime error 002 at 0001:0002.\r\n"},
      {42, {0x0001, 0x0002}, "Runtime error 042 at 0001:0002.\r\n"},
      {106, {0x0002, 0x000A}, "Runtime error 106 at 0002:000A.\r\n"},
      {200, {0xABCD, 0xEF09}, "Runtime error 200 at ABCD:EF09.\r\n"},
      {999, {0x0001, 0x0004}, "Runtime error 999 at 0001:0004.\r\n"},
      // Windows passes some system codes through as they are.
      {1000, {0x0001, 0x0001}, "Runtime error 1000 at 0001:0001.\r\n"},
      {1234, {0x0001, 0x0001}, "Runtime error 1234 at 0001:0001.\r\n"},
      {9999, {0x0001, 0x0003}, "Runtime error 9999 at 0001:0003.\r\n"},
      {10000, {0x0001, 0x0002}, "Runtime error 10000 at 0001:0002.\r\n"},
      {19999, {0x0001, 0x0002}, "Runtime error 19999 at 0001:0002.\r\n"},
      {65535, {0xFFFF, 0x0000}, "Runtime error 65535 at FFFF:0000.\r\n"},
      // The pending error holds 16 bits.
      {65536 + 106, {0x0002, 0x0001}, "Runtime error 106 at 0002:0001.\r\n"},
  };
  for (const auto& c : cases) {
    char out[kMaxReportLength];
    const int length = format_report(out, c.code, c.place);
    EXPECT_EQ(std::string(out, length), c.report);
  }
}

// The places and the codes are the program's interface: users and their
// scripts read them in reports and statuses. Each is spelled out here as
// they read it, apart from the tables that the program takes them from.
TEST(Stop, PlacesAndCodesAreTheOnesUsersRead) {
  const struct {
    Place place;
    const char* shown;
  } places[] = {
      {kPlaceCreateOutput, "0001:0001"},  {kPlaceOpenInput, "0001:0002"},
      {kPlaceCloseInput, "0001:0003"},    {kPlaceCloseOutput, "0001:0004"},
      {kPlaceReadPickCount, "0002:0001"}, {kPlaceReadTarget, "0002:0002"},
      {kPlaceReadItemCount, "0002:0003"}, {kPlaceProblemLimits, "0002:0004"},
      {kPlaceReadItem, "0002:0005"},      {kPlaceItemLimits, "0002:0006"},
      {kPlaceHalfPicks, "0002:0007"},     {kPlaceTargetByCap, "0002:0008"},
      {kPlaceSumLimit, "0002:0009"},      {kPlaceWriteAnswer, "0002:000A"},
  };
  for (const auto& p : places) {
    char out[kMaxReportLength];
    const int length = format_report(out, 106, p.place);
    EXPECT_EQ(std::string(out, length),
              std::string("Runtime error 106 at ") + p.shown + ".\r\n");
  }
  const struct {
    int code;
    int status;
  } codes[] = {
      {kCodeNoSuchFile, 2},        {kCodeNoSuchPath, 3},
      {kCodeTooManyOpenFiles, 4},  {kCodeAccessDenied, 5},
      {kCodeDiskFull, 101},        {kCodeCloseNotOpen, 103},
      {kCodeNotOpenForInput, 104}, {kCodeNotOpenForOutput, 105},
      {kCodeBadNumber, 106},       {kCodeFirstDeviceFailure, 150},
      {kCodeWriteProtected, 150},  {kCodeDeviceNotReady, 152},
      {kCodeWriteFault, 160},      {kCodeReadFault, 161},
      {kCodeGeneralFailure, 162},  {kCodeDivisionByZero, 200},
      {kCodeOutOfLimits, 201},     {kCodeInterrupted, 255},
  };
  for (const auto& c : codes) EXPECT_EQ(c.code, c.status);
}

// A fatal stop empties the output file that the run created, since whatever
// reached it is at most part of an answer. While the file is open that goes
// through its handle, so even a name too long to remember is no obstacle.
TEST_F(StopTest, FatalStopEmptiesTheCreatedOutput) {
  const std::string long_name = path(std::string(kMaxNameLength, 'x').c_str());
  const std::string short_name = path("out");
  for (const std::string& name : {short_name, long_name}) {
    TextFile f{};
    create_output(f, name.c_str());
    ASSERT_EQ(pending_error(), 0);
    std::ofstream(name, std::ios::binary) << "10";
    EXPECT_EXIT(fatal_stop(101, kPlaceCloseOutput),
                ::testing::ExitedWithCode(101), "");
    EXPECT_EQ(tovik_testing::read_file(name), "") << name;
    close_file(f);
    std::filesystem::remove(name);
  }
}

// Once the output has closed cleanly, an interrupt is ignored: it can
// neither take the answer away nor make the status 255.
TEST_F(StopTest, InterruptAfterACleanCloseIsIgnored) {
#ifdef _WIN32
  GTEST_SKIP() << "raise(SIGINT) does not reach a console handler";
#else
  const std::string name = path("out");
  EXPECT_EXIT(
      {
        signal(SIGINT, SIG_DFL);
        prepare_process();
        TextFile f{};
        create_output(f, name.c_str());
        write_result_line(f, 42, kPlaceWriteAnswer);
        close_file(f);
        raise(SIGINT);
        platform_exit(pending_error());
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(file_bytes("out"), "42\r\n");
#endif
}

// A handle that every empty through it refuses, so that the guard must empty
// the file by name.
const Handle kRefusedHandle = static_cast<Handle>(-1);

// The guard keeps a name of up to 79 bytes, to empty the file by name, and
// forgets a longer one rather than keep part of it.
TEST_F(StopTest, GuardKeepsNamesOfUpToTheLongestLength) {
  const std::string folder = dir() + "/";
  if (folder.size() + 2 > kLongestName) {
    GTEST_SKIP() << "the folder for temporary files has too long a name";
  }
  for (const size_t length : {kLongestName, kLongestName + 1}) {
    const std::string name = folder + std::string(length - folder.size(), 'x');
    std::ofstream(name, std::ios::binary) << "10";
    EXPECT_EXIT(
        {
          guard_output(kRefusedHandle, name.c_str());
          fatal_stop(101, kPlaceCloseOutput);
        },
        ::testing::ExitedWithCode(101), "");
    EXPECT_EQ(tovik_testing::read_file(name),
              length == kLongestName ? "" : "10")
        << length << " bytes";
    std::filesystem::remove(name);
  }
  // A name too long to keep forgets the one kept before it as well, which
  // names another file.
  const std::string kept = folder + "kept";
  const std::string longer =
      folder + std::string(kLongestName + 1 - folder.size(), 'y');
  std::ofstream(kept, std::ios::binary) << "10";
  EXPECT_EXIT(
      {
        guard_output(kRefusedHandle, kept.c_str());
        guard_output(kRefusedHandle, longer.c_str());
        fatal_stop(101, kPlaceCloseOutput);
      },
      ::testing::ExitedWithCode(101), "");
  EXPECT_EQ(tovik_testing::read_file(kept), "10");
#ifndef _WIN32
  // No byte of the name kept before stays either: with "kept" kept
  // relative to the folder, the files "\x01ept" and "k" are left alone
  // too. (Windows takes no control byte in a name.)
  const std::string one_byte_changed = folder + std::string(1, '\x01') + "ept";
  const std::string first_byte = folder + "k";
  std::ofstream(one_byte_changed, std::ios::binary) << "10";
  std::ofstream(first_byte, std::ios::binary) << "10";
  EXPECT_EXIT(
      {
        if (chdir(folder.c_str()) != 0) _exit(1);
        guard_output(kRefusedHandle, "kept");
        guard_output(kRefusedHandle, longer.c_str());
        fatal_stop(101, kPlaceCloseOutput);
      },
      ::testing::ExitedWithCode(101), "");
  EXPECT_EQ(tovik_testing::read_file(one_byte_changed), "10");
  EXPECT_EQ(tovik_testing::read_file(first_byte), "10");
  std::filesystem::remove(one_byte_changed);
  std::filesystem::remove(first_byte);
#endif
  // A shorter name after a longer one is kept whole, and only it.
  const std::string longest =
      folder + std::string(kLongestName - folder.size(), 'z');
  EXPECT_EXIT(
      {
        guard_output(kRefusedHandle, longest.c_str());
        guard_output(kRefusedHandle, kept.c_str());
        fatal_stop(101, kPlaceCloseOutput);
      },
      ::testing::ExitedWithCode(101), "");
  EXPECT_EQ(tovik_testing::read_file(kept), "");
  std::filesystem::remove(kept);
}

// A creation that fails leaves this run no file to empty, so a stop then
// leaves alone the file that an earlier creation made.
TEST_F(StopTest, FailedCreationDropsTheGuard) {
  const std::string first = path("first");
  const std::string second = path("missing/second");
  EXPECT_EXIT(
      {
        TextFile f{};
        create_output(f, first.c_str());
        std::ofstream(first, std::ios::binary) << "keep";
        TextFile g{};
        create_output(g, second.c_str());
        clear_pending_error();
        fatal_stop(3, kPlaceCreateOutput);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(file_bytes("first"), "keep");
}

#ifndef _WIN32
// Once the output's descriptor is released, its number may go to another
// file; the stop then empties the output by name and never empties
// through that number.
TEST_F(StopTest, GuardNeverEmptiesThroughAReleasedNumber) {
  const std::string out = path("out");
  const std::string other = path("other");
  EXPECT_EXIT(
      {
        TextFile f{};
        create_output(f, out.c_str());
        std::ofstream(out, std::ios::binary) << "10";
        // The release fails on a number already closed, so that the file
        // holds no whole answer, and the number is free for another file.
        close(static_cast<int>(f.handle));
        release_file(f.handle, true);
        Handle reused = 0;
        if (platform_create_output(other.c_str(), &reused) != 0 ||
            reused != f.handle) {
          _exit(2);  // the number did not come back: nothing to see
        }
        std::ofstream(other, std::ios::binary) << "keep";
        fatal_stop(162, kPlaceCloseOutput);
      },
      ::testing::ExitedWithCode(162), "");
  EXPECT_EQ(file_bytes("out"), "");
  EXPECT_EQ(file_bytes("other"), "keep");
}
#endif

TEST(StopDeathTest, FatalStopExitsWithTheCode) {
  EXPECT_EXIT(fatal_stop(106, kPlaceOpenInput), ::testing::ExitedWithCode(106),
              "");
  // The status is the code's low 8 bits on every system, Windows too, where
  // a process could end with 267 (a path through a plain file) itself.
  EXPECT_EXIT(fatal_stop(267, kPlaceCreateOutput),
              ::testing::ExitedWithCode(11), "");
  set_pending_error(3);
  EXPECT_EXIT(check(kPlaceCreateOutput), ::testing::ExitedWithCode(3), "");
  clear_pending_error();
}

}  // namespace
}  // namespace tovik
