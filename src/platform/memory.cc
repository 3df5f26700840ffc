// The memory build of the platform module, for the fuzzer and the reader's
// enumeration tests: "tovik.in" is a byte string, "tovik.out" and standard
// output are fixed buffers, and the end of the process jumps back into
// run_in_memory(). Test-only.

#include "platform/memory.h"

#include <setjmp.h>
#include <string.h>

#include <algorithm>

#include "platform/platform.h"

namespace tovik {
namespace {

constexpr Handle kInputHandle = 3;
constexpr Handle kOutputHandle = 4;
constexpr Handle kReportHandle = 1;
constexpr size_t kCapacity = 4096;

struct Buffer {
  uint8_t bytes[kCapacity];
  size_t size;
};

const uint8_t* g_input = nullptr;
size_t g_input_size = 0;
size_t g_input_read = 0;
Buffer g_output = {};
Buffer g_report = {};
const MemoryRead* g_plan = nullptr;
size_t g_plan_size = 0;
size_t g_reads = 0;
jmp_buf g_exit;

// Copies what fits; the program writes one short line and one report.
int append(Buffer& b, const uint8_t* bytes, int length) {
  const size_t n = std::min(static_cast<size_t>(length), kCapacity - b.size);
  memcpy(b.bytes + b.size, bytes, n);
  b.size += n;
  return static_cast<int>(n);
}

}  // namespace

// The program opens only its two files, by their fixed names, and writes
// only to the output file and standard output.

int platform_create_output(const char*, Handle* handle) {
  g_output.size = 0;
  *handle = kOutputHandle;
  return 0;
}

int platform_open_input(const char*, Handle* handle) {
  g_input_read = 0;
  g_reads = 0;
  *handle = kInputHandle;
  return 0;
}

int platform_read(Handle, uint8_t* buffer, int length, int* count) {
  *count = 0;
  size_t n = std::min(static_cast<size_t>(length), g_input_size - g_input_read);
  const size_t read = g_reads++;
  if (read < g_plan_size) {
    if (g_plan[read].error != 0) return g_plan[read].error;
    n = std::min(n, static_cast<size_t>(g_plan[read].bytes));
  }
  memcpy(buffer, g_input + g_input_read, n);
  g_input_read += n;
  *count = static_cast<int>(n);
  return 0;
}

int platform_write(Handle handle, const uint8_t* buffer, int length,
                   int* count) {
  *count =
      append(handle == kOutputHandle ? g_output : g_report, buffer, length);
  return 0;
}

int platform_close(Handle) { return 0; }

bool platform_empty(Handle) {
  g_output.size = 0;
  return true;
}

bool platform_empty_by_name(const char*) {
  g_output.size = 0;
  return true;
}

bool platform_standard_output(Handle* handle) {
  *handle = kReportHandle;
  return true;
}

void platform_prepare_process(void (*)()) {}

void platform_hold_interrupts() {}

void platform_exit(int status) { longjmp(g_exit, status + 1); }

int run_in_memory(int (*program)(), const uint8_t* input, size_t size) {
  g_input = input;
  g_input_size = size;
  g_input_read = 0;
  g_output.size = 0;
  g_report.size = 0;
  // platform_exit() comes back here with the status plus one.
  const int jumped = setjmp(g_exit);
  if (jumped != 0) return jumped - 1;
  return program();
}

void plan_memory_reads(const MemoryRead* plan, size_t count) {
  g_plan = plan;
  g_plan_size = count;
}

size_t memory_reads() { return g_reads; }

MemoryText memory_output() { return {g_output.bytes, g_output.size}; }

MemoryText memory_report() { return {g_report.bytes, g_report.size}; }

}  // namespace tovik
