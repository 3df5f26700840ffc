// The system services that the text layer stands on: files, standard
// output, interrupts and the end of the process.
//
// One module per system implements them: posix.cc over POSIX and
// windows.cc over the Win32 API. Each module turns its own system's
// failures into the program's codes, so the layers above never see errno
// or GetLastError(). Two test-only builds stand in for the real ones: the
// fault build of posix.cc (TOVIK_PLATFORM_FAULTS) makes a chosen file call
// fail, and memory.cc keeps the files and standard output in memory for
// fuzzing. The program itself has no switch for either.

#ifndef TOVIK_PLATFORM_PLATFORM_H_
#define TOVIK_PLATFORM_PLATFORM_H_

// size_t is used by the memory build only.
#include <stddef.h>  // IWYU pragma: keep
#include <stdint.h>

#ifdef TOVIK_PLATFORM_FAULTS
#include <limits.h>
#endif

// Each build of this module has symbols of its own, so that two builds can
// never be mixed in one link and coverage tells them apart.
#if defined(TOVIK_PLATFORM_FAULTS)
#define TOVIK_PLATFORM_BUILD fault_build
#elif defined(TOVIK_PLATFORM_MEMORY)
#define TOVIK_PLATFORM_BUILD memory_build
#elif defined(_WIN32)
#define TOVIK_PLATFORM_BUILD windows_build
#else
#define TOVIK_PLATFORM_BUILD posix_build
#endif

namespace tovik {
inline namespace TOVIK_PLATFORM_BUILD {

// An open file: a POSIX descriptor or a Win32 HANDLE, which this is wide
// enough to hold.
using Handle = intptr_t;

// The file calls give 0 on success and the program's code for the
// system's failure otherwise; a call that the system interrupts is made
// again. None of them stops the program. A file that the program opens
// never takes the number of a standard stream (0, 1 or 2 on POSIX), so
// that the report can never land in it.

// Creates `name` for writing with normal attributes, or empties the file
// that has that name, and gives its handle in *handle.
int platform_create_output(const char* name, Handle* handle);

// Opens the existing file `name` for reading only.
int platform_open_input(const char* name, Handle* handle);

// Reads up to `length` bytes into `buffer` and gives their number in
// *count: 0 at the end of the file.
int platform_read(Handle handle, uint8_t* buffer, int length, int* count);

// Writes `length` bytes from `buffer` and gives in *count how many the
// system took, which a full disk can make fewer than asked.
int platform_write(Handle handle, const uint8_t* buffer, int length,
                   int* count);

// Releases `handle`, which is gone afterwards even when this fails.
int platform_close(Handle handle);

// Empties the open file `handle` and gives whether it could. Used only on
// the way to a fatal stop or from the interrupt routine, and safe there: it
// does only what a POSIX signal handler may do.
bool platform_empty(Handle handle);

// Empties the file `name`, whose handle is gone, under the same rules as
// platform_empty(). A FIFO without a reader is left alone rather than
// waited for.
bool platform_empty_by_name(const char* name);

// Gives the handle of standard output in *handle, or false when the
// process has none (a Windows program may be started without one).
bool platform_standard_output(Handle* handle);

// Sets up the process before any file is touched. `on_interrupt` runs when
// the user interrupts the program from the keyboard (SIGINT, or Ctrl+C and
// Ctrl+Break on a Windows console), unless an inherited SIGINT is ignored.
// It ends the process, or returns to let the program go on as if nothing
// had happened, and may only do what a POSIX signal handler may do. A write to
// a closed pipe or past a file-size limit fails instead of ending the process,
// and on POSIX a closed standard stream is reopened on /dev/null. Never fails;
// a step the system refuses is left out.
void platform_prepare_process(void (*on_interrupt)());

// From now until the process ends, an interrupt never runs `on_interrupt`:
// the process ends as it was going to. On Windows this also waits for an
// `on_interrupt` that has already begun, and which may end the process
// first. Call it from the main thread only.
void platform_hold_interrupts();

// Ends the process at once with `status`. A coverage build
// (TOVIK_COVERAGE) first saves its counts, which _exit() would lose.
[[noreturn]] void platform_exit(int status);

#ifdef _WIN32
// Gives the program's code for the Win32 error `error`: the error itself,
// but 150 + (error - 19) for the device-level errors 19 to 31, and 101 for
// a full disk (39 and 112).
int windows_error_code(uint32_t error);
#else
// The POSIX call whose errno is being mapped; some errno values mean
// different things on different calls.
enum class SystemCall { kOpenInput, kCreateOutput, kRead, kWrite, kClose };

// Gives the program's code for errno value `err` from `call`.
int posix_error_code(int err, SystemCall call);
#endif

#ifdef TOVIK_PLATFORM_FAULTS
// The fault build. Counting from 1 at the next system file call (open,
// read, write or close of the run's files; a call made again after an
// interruption counts again), call number `call` meets `event`. A close
// that fails has still released its handle, as on Linux.
enum class Event {
  kFailure,     // the call fails with `error`
  kShortWrite,  // the call, a write, stores half of its bytes
  kInterrupt,   // the call succeeds, and SIGINT arrives right after it
};
struct Fault {
  int call = 0;  // 0: no call is struck
  Event event = Event::kFailure;
  int error = 0;
  // The first `empty_failures` attempts to empty a file fail with
  // `empty_error`.
  int empty_error = 0;
  int empty_failures = INT_MAX;
  // Every write to standard output fails with this errno.
  int report_error = 0;
  // SIGINT arrives as the first write to standard output begins.
  bool interrupt_report = false;
};
void inject_fault(const Fault& fault);
// Whether call number `call` has happened yet.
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

#endif  // TOVIK_PLATFORM_PLATFORM_H_
