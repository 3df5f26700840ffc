// The Windows module: its mapping of GetLastError() onto the program's
// codes, its console handler, and the rules its files and its set-up keep,
// where wine cannot make the event itself.

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <memory>  // std::allocator, for the messages of EXPECT_EQ
#include <string>

#include "platform/platform.h"
#include "platform/windows_codes_and_events.h"
#include "platform/windows_faults.h"
#include "testing/scratch.h"

namespace tovik {
namespace {

// The record of an opening that asks for these.
CallRecord opening(DWORD access, DWORD share, DWORD disposition,
                   DWORD attributes) {
  CallRecord r = {};
  r.access = access;
  r.share = share;
  r.disposition = disposition;
  r.attributes = attributes;
  return r;
}

// Each file opens with the access its use needs, shared for reading and
// writing, with normal attributes. Emptying "tovik.out" by name must open
// it for writing: Windows refuses TRUNCATE_EXISTING without, which wine
// takes.
TEST(Windows, OpensEachFileWithTheAccessItNeeds) {
  const tovik_testing::Scratch scratch;
  scratch.write("in", "1\r\n");
  const std::string out = scratch.path("out");
  const std::string in = scratch.path("in");
  const struct {
    const char* what;
    bool (*open)(const std::string& name);
    CallRecord call;
  } cases[] = {
      {"create the output",
       [](const std::string& name) {
         Handle handle = 0;
         return platform_create_output(name.c_str(), &handle) == 0 &&
                platform_close(handle) == 0;
       },
       opening(GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, CREATE_ALWAYS,
               FILE_ATTRIBUTE_NORMAL)},
      {"open the input",
       [](const std::string& name) {
         Handle handle = 0;
         return platform_open_input(name.c_str(), &handle) == 0 &&
                platform_close(handle) == 0;
       },
       opening(GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
               FILE_ATTRIBUTE_NORMAL)},
      {"empty the output by name",
       [](const std::string& name) {
         return platform_empty_by_name(name.c_str());
       },
       opening(GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
               TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    inject_fault({});
    ASSERT_TRUE(c.open(c.call.disposition == OPEN_EXISTING ? in : out));
    ASSERT_GE(recorded_call_count(), 1);
    const CallRecord& call = recorded_call(0);
    EXPECT_EQ(call.kind, CallKind::kCreateFile);
    EXPECT_EQ(call.access, c.call.access);
    EXPECT_EQ(call.share, c.call.share);
    EXPECT_EQ(call.disposition, c.call.disposition);
    EXPECT_EQ(call.attributes, c.call.attributes);
  }
}

TEST(Windows, MapsSystemErrorsOntoCodes) {
  const struct {
    DWORD error;
    int code;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, 2},
      {ERROR_PATH_NOT_FOUND, 3},
      {ERROR_TOO_MANY_OPEN_FILES, 4},
      {ERROR_ACCESS_DENIED, 5},
      {ERROR_INVALID_HANDLE, 6},
      {18, 18},                       // ERROR_NO_MORE_FILES, below the block
      {ERROR_WRITE_PROTECT, 150},     // 19, the first device-level error
      {ERROR_BAD_UNIT, 151},          // 20
      {ERROR_NOT_READY, 152},         // 21
      {ERROR_CRC, 154},               // 23
      {ERROR_SECTOR_NOT_FOUND, 158},  // 27
      {ERROR_WRITE_FAULT, 160},       // 29
      {ERROR_READ_FAULT, 161},        // 30
      {ERROR_GEN_FAILURE, 162},       // 31, the last
      {ERROR_SHARING_VIOLATION, 32},  // above the block
      {ERROR_HANDLE_DISK_FULL, 101},  // 39
      {ERROR_DISK_FULL, 101},         // 112
      {ERROR_INVALID_NAME, 123},
      {ERROR_FILENAME_EXCED_RANGE, 206},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(windows_error_code(c.error), c.code) << "error " << c.error;
  }
}

// Read and written by the handler's thread and the test's.
std::atomic<int> g_interrupts_seen{0};
void count_interrupt() { ++g_interrupts_seen; }

// Ctrl+Break is an interrupt as Ctrl+C is; the console closing, logoff and
// shutdown keep their default handling.
TEST(Windows, ConsoleHandlerTakesCtrlCAndCtrlBreak) {
  platform_prepare_process(count_interrupt);
  const struct {
    DWORD event;
    int handled;
  } cases[] = {
      {CTRL_C_EVENT, TRUE},         {CTRL_BREAK_EVENT, TRUE},
      {CTRL_CLOSE_EVENT, FALSE},    {CTRL_LOGOFF_EVENT, FALSE},
      {CTRL_SHUTDOWN_EVENT, FALSE},
  };
  for (const auto& c : cases) {
    g_interrupts_seen = 0;
    EXPECT_EQ(on_console_event(c.event), c.handled) << "event " << c.event;
    EXPECT_EQ(g_interrupts_seen, c.handled ? 1 : 0) << "event " << c.event;
  }
}

// A drive that is not ready fails the call with its code, rather than ask
// in a dialog box.
TEST(Windows, SetUpTurnsOffTheErrorDialogs) {
  SetErrorMode(0);
  platform_prepare_process(count_interrupt);
  EXPECT_NE(GetErrorMode() & SEM_FAILCRITICALERRORS, 0u);
  EXPECT_NE(GetErrorMode() & SEM_NOOPENFILEERRORBOX, 0u);
}

// A pipe whose writer has gone ends the input as a file's end does.
TEST(Windows, PipeWithoutAWriterEndsTheInput) {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  ASSERT_TRUE(CreatePipe(&read_end, &write_end, nullptr, 0));
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(write_end, "7\r\n", 3, &written, nullptr));
  CloseHandle(write_end);
  const Handle input = reinterpret_cast<Handle>(read_end);
  uint8_t buffer[8];
  int count = -1;
  EXPECT_EQ(platform_read(input, buffer, sizeof buffer, &count), 0);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(platform_read(input, buffer, sizeof buffer, &count), 0);
  EXPECT_EQ(count, 0);
  CloseHandle(read_end);
}

TEST(Windows, EmptiesByName) {
  tovik_testing::Scratch scratch;
  scratch.write("answer", "104\r\n");
  EXPECT_TRUE(platform_empty_by_name(scratch.path("answer").c_str()));
  EXPECT_EQ(scratch.read("answer"), "");
  EXPECT_FALSE(platform_empty_by_name(scratch.path("absent").c_str()));
  EXPECT_FALSE(std::filesystem::exists(scratch.path("absent")));
}

// Runs the console handler on a Ctrl+C in a thread of its own, as the
// system does, and gives the thread.
HANDLE press_ctrl_c() {
  return CreateThread(
      nullptr, 0,
      [](LPVOID) -> DWORD {
        on_console_event(CTRL_C_EVENT);
        return 0;
      },
      nullptr, 0, nullptr);
}

std::atomic<bool> g_routine_entered{false};
std::atomic<bool> g_routine_done{false};
// An interrupt routine that returns only after a while, as one that
// empties a large output might.
void slow_interrupt() {
  g_routine_entered = true;
  Sleep(300);
  g_routine_done = true;
}

// A write to a file waits while an interrupt routine runs in the handler's
// thread, so that the routine never empties a file that is being written.
TEST(Windows, WritesWaitForARunningInterruptRoutine) {
  const tovik_testing::Scratch scratch;
  Handle file = 0;
  ASSERT_EQ(platform_create_output(scratch.path("out").c_str(), &file), 0);
  platform_prepare_process(slow_interrupt);
  g_routine_entered = false;
  g_routine_done = false;
  const HANDLE handler = press_ctrl_c();
  while (!g_routine_entered) Sleep(1);
  const uint8_t bytes[] = {'7', '\r', '\n'};
  int count = 0;
  EXPECT_EQ(platform_write(file, bytes, sizeof bytes, &count), 0);
  EXPECT_TRUE(g_routine_done) << "the write did not wait for the routine";
  WaitForSingleObject(handler, INFINITE);
  CloseHandle(handler);
  EXPECT_EQ(platform_close(file), 0);
}

// Once a fatal stop holds interrupts back, a console event waits for good:
// its thread never runs the interrupt routine, whatever the main thread
// does between its calls, and the process ends with the stop's status.
TEST(WindowsDeathTest, HeldInterruptsWaitForGood) {
  EXPECT_EXIT(
      {
        platform_prepare_process(count_interrupt);
        g_interrupts_seen = 0;
        platform_hold_interrupts();
        const HANDLE handler = press_ctrl_c();
        // A handler that does not wait ends at once.
        const bool ended = WaitForSingleObject(handler, 200) == WAIT_OBJECT_0;
        ExitProcess(!ended && g_interrupts_seen == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Holding interrupts back twice, as a stop inside a stop would, returns.
TEST(WindowsDeathTest, HoldingInterruptsTwiceReturns) {
  EXPECT_EXIT(
      {
        platform_hold_interrupts();
        platform_hold_interrupts();
        ExitProcess(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace tovik
