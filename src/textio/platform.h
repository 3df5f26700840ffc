// The system calls of the text layer, all in one place.
//
// The program's build makes each function the plain POSIX call. Two
// test-only builds stand in for it: the fault build (TOVIK_PLATFORM_FAULTS)
// makes a chosen file call fail, and platform_memory.cc keeps both files and
// standard output in memory for fuzzing. The program itself has no switch
// for either.

#ifndef TOVIK_TEXTIO_PLATFORM_H_
#define TOVIK_TEXTIO_PLATFORM_H_

// size_t is used by the memory build only.
#include <stddef.h>  // IWYU pragma: keep
#include <stdint.h>

// Each build of this module has symbols of its own, so that two builds can
// never be mixed in one link and coverage tells them apart.
#if defined(TOVIK_PLATFORM_FAULTS)
#define TOVIK_PLATFORM_BUILD fault_build
#elif defined(TOVIK_PLATFORM_MEMORY)
#define TOVIK_PLATFORM_BUILD memory_build
#else
#define TOVIK_PLATFORM_BUILD posix_build
#endif

namespace tovik {
inline namespace TOVIK_PLATFORM_BUILD {

// The file calls. Each gives what its POSIX call gives, with errno set on
// failure, and retries nothing: an interrupted call fails with EINTR.
int platform_open(const char* name, int flags);  // open(2) with mode 0666
long platform_read(int handle, uint8_t* buffer, int length);
long platform_write(int handle, const uint8_t* buffer, int length);
int platform_close(int handle);

// Empties the file `name`, if it can; used only on the way to a fatal stop,
// so it reports nothing.
void platform_empty_file(const char* name);

// Sets up the process: `on_interrupt` runs on a keyboard interrupt unless
// the interrupt was already ignored, SIGXFSZ and SIGPIPE are blocked, and a
// closed standard stream is reopened on /dev/null. Never fails.
void platform_prepare_process(void (*on_interrupt)(int));

// Ends the process at once with `status`. A coverage build
// (TOVIK_COVERAGE) first saves its counts, which _exit() would lose.
[[noreturn]] void platform_exit(int status);

#ifdef TOVIK_PLATFORM_FAULTS
// The fault build: counting from 1 at the next file call (open, read, write
// or close), call number `call` fails with `error`; with `short_write`, that
// call, which must be a write, stores only half of its bytes and reports
// that. A close that fails has still released its handle, as on Linux.
struct Fault {
  int call;
  int error;
  bool short_write = false;
};
void inject_fault(const Fault& fault);
// Whether the injected fault has happened yet.
bool fault_fired();
#endif

#ifdef TOVIK_PLATFORM_MEMORY
// The memory build: runs `program` with "tovik.in" holding `input` and gives
// the exit status, whether `program` returned it or stopped the process.
// Any name opened for reading is "tovik.in", and any name created is
// "tovik.out". Afterwards memory_output() and memory_report() hold what the
// run wrote to "tovik.out" and to standard output.
int run_in_memory(int (*program)(), const uint8_t* input, size_t size);

struct MemoryText {
  const uint8_t* bytes;
  size_t size;
};
MemoryText memory_output();
MemoryText memory_report();
#endif

}  // namespace TOVIK_PLATFORM_BUILD
}  // namespace tovik

#endif  // TOVIK_TEXTIO_PLATFORM_H_
