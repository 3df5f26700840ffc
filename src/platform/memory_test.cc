// Tests of the memory build of the platform layer itself: what the tests
// that stand on it take for granted.

#include "platform/memory.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace tovik {
namespace {

// The bytes of `text`, as a test compares them.
std::string bytes_of(MemoryText text) {
  return {reinterpret_cast<const char*>(text.bytes), text.size};
}

// Creates "tovik.out" and writes an answer to it; gives the handle.
Handle write_an_answer() {
  Handle handle = 0;
  platform_create_output("tovik.out", &handle);
  int count = 0;
  platform_write(handle, reinterpret_cast<const uint8_t*>("104\r\n"), 5,
                 &count);
  return handle;
}

int keep_it() {
  write_an_answer();
  return 0;
}

int empty_it_through_the_handle() {
  return platform_empty(write_an_answer()) ? 0 : 1;
}

int empty_it_by_name() {
  write_an_answer();
  return platform_empty_by_name("tovik.out") ? 0 : 1;
}

int stop_with_3() { platform_exit(3); }

// Each way of emptying "tovik.out" leaves nothing of what reached it, as
// the system modules' do; and the end of the process comes back with its
// status.
TEST(Memory, EmptiesTheOutputAndEndsWithTheStatus) {
  const struct {
    const char* what;
    int (*program)();
    int status;
    const char* out;
  } cases[] = {
      {"kept", keep_it, 0, "104\r\n"},
      {"emptied through the handle", empty_it_through_the_handle, 0, ""},
      {"emptied by name", empty_it_by_name, 0, ""},
      {"stopped", stop_with_3, 3, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run_in_memory(c.program, nullptr, 0), c.status);
    EXPECT_EQ(bytes_of(memory_output()), c.out);
  }
}

}  // namespace
}  // namespace tovik
