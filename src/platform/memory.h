// Test-only: the memory build of the platform layer, which the fuzzer and
// the reader's enumeration tests link in place of a system module.
// "tovik.in" is a byte string, "tovik.out" and standard output are fixed
// buffers, and the end of the process returns to run_in_memory().

#ifndef TOVIK_PLATFORM_MEMORY_H_
#define TOVIK_PLATFORM_MEMORY_H_

#include <stddef.h>
#include <stdint.h>

namespace tovik {

// Runs `program` with "tovik.in" holding `input` and gives the exit status,
// whether `program` returned it or stopped the process. Any name opened for
// reading is "tovik.in", and any name created is "tovik.out". Afterwards
// memory_output() and memory_report() hold what the run wrote to
// "tovik.out" and to standard output.
int run_in_memory(int (*program)(), const uint8_t* input, size_t size);

// How one read of "tovik.in" goes: it stores at most `bytes` of the bytes
// left, or fails with the program's code `error` when that is not 0. A
// read of 0 bytes is the end of the file for that read only, as a terminal
// or a pipe gives it, and a later read goes on where it stopped.
struct MemoryRead {
  int bytes;
  int error;
};

// Plans the reads from the next opening of "tovik.in" on: the i-th read
// goes as plan[i], and every read past the plan stores all it is asked
// for. The plan must outlive the runs that use it; a count of 0 ends it.
void plan_memory_reads(const MemoryRead* plan, size_t count);

// How many reads "tovik.in" has had since it was last opened.
size_t memory_reads();

struct MemoryText {
  const uint8_t* bytes;
  size_t size;
};
MemoryText memory_output();
MemoryText memory_report();

}  // namespace tovik

#endif  // TOVIK_PLATFORM_MEMORY_H_
