// The memory build of the platform module, for fuzzing: "tovik.in" is a
// byte string, "tovik.out" and standard output are fixed buffers, and the
// end of the process jumps back into run_in_memory(). Test-only.

#include <errno.h>
#include <fcntl.h>
#include <setjmp.h>
#include <string.h>
#include <unistd.h>

#include "textio/platform.h"

namespace tovik {
namespace {

// Serves the file calls from static buffers, so that a run touches no disk. run_in_memory() points
// reads at the caller's bytes and empties both buffers; the program then works through the handles
// until it returns or platform_exit() jumps back. All of this state is shared, so one run must end
// before the next begins.
constexpr int kInputHandle = 3;
constexpr int kOutputHandle = 4;
constexpr size_t kCapacity = 4096;

struct Buffer {
  uint8_t bytes[kCapacity];
  size_t size;
};

const uint8_t* g_input = nullptr;
size_t g_input_size = 0;
size_t g_input_read = 0;
Buffer g_output = {};
bool g_output_exists = false;
Buffer g_report = {};
jmp_buf g_exit;

// Stores what fits and returns that count, as a short write does: with 4000 bytes held, a write of
// 200 stores 96, and the next one fails with ENOSPC.
long append(Buffer& b, const uint8_t* bytes, int length) {
  const size_t room = kCapacity - b.size;
  const size_t n = static_cast<size_t>(length) < room ? length : room;
  if (n == 0 && length > 0) {
    errno = ENOSPC;
    return -1;
  }
  memcpy(b.bytes + b.size, bytes, n);
  b.size += n;
  return static_cast<long>(n);
}

}  // namespace

int platform_open(const char* name, int flags) {
  if (strcmp(name, "tovik.out") == 0 && (flags & O_CREAT) != 0) {
    g_output_exists = true;
    // Creating the file again discards its earlier bytes, whether or not `flags` holds O_TRUNC.
    g_output.size = 0;
    return kOutputHandle;
  }
  if (strcmp(name, "tovik.in") == 0 && (flags & O_ACCMODE) == O_RDONLY) {
    g_input_read = 0;
    return kInputHandle;
  }
  errno = ENOENT;
  return -1;
}

long platform_read(int handle, uint8_t* buffer, int length) {
  if (handle != kInputHandle) {
    errno = EBADF;
    return -1;
  }
  const size_t left = g_input_size - g_input_read;
  const size_t n = static_cast<size_t>(length) < left ? length : left;
  // With an empty input the pointer may be null, which memcpy() does not allow even for zero
  // bytes.
  if (n > 0) memcpy(buffer, g_input + g_input_read, n);
  g_input_read += n;
  return static_cast<long>(n);
}

long platform_write(int handle, const uint8_t* buffer, int length) {
  if (handle == kOutputHandle) return append(g_output, buffer, length);
  if (handle == STDOUT_FILENO) return append(g_report, buffer, length);
  errno = EBADF;
  return -1;
}

int platform_close(int handle) {
  if (handle == kInputHandle || handle == kOutputHandle) return 0;
  errno = EBADF;
  return -1;
}

void platform_empty_file(const char* name) {
  if (strcmp(name, "tovik.out") == 0) g_output.size = 0;
}

void platform_prepare_process(void (*)(int)) {}

// longjmp() turns 0 into 1, so status 0 travels as 1 to stay distinct from status 1, which travels
// as 2. Valid only while run_in_memory() is still running.
void platform_exit(int status) { longjmp(g_exit, status + 1); }

int run_in_memory(int (*program)(), const uint8_t* input, size_t size) {
  g_input = input;
  g_input_size = size;
  g_input_read = 0;
  g_output.size = 0;
  g_output_exists = false;
  g_report.size = 0;
  // platform_exit() comes back here with the status plus one.
  const int jumped = setjmp(g_exit);
  if (jumped != 0) return jumped - 1;
  return program();
}

// The result points into the static buffer, so the next run overwrites it.
MemoryText memory_output() {
  return {g_output.bytes, g_output_exists ? g_output.size : 0};
}

MemoryText memory_report() { return {g_report.bytes, g_report.size}; }

}  // namespace tovik
