// Test helper: runs of the whole program over the fault build of the
// system calls (platform/posix_faults.h), in a child process, and the calls
// that a normal run makes, from which the fault tests choose what to strike.
// POSIX only; for the tests that link the fault build.

#ifndef TOVIK_TESTING_FAULT_RUN_H_
#define TOVIK_TESTING_FAULT_RUN_H_

#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/posix_faults.h"
#include "solver/solver.h"
#include "testing/child.h"
#include "testing/scratch.h"

namespace tovik_testing {

using tovik::Fault;

// The program reads its input 128 bytes at a time.
inline constexpr int kBlock = 128;

// The worked example, with text after each number so that the file takes
// four 128-byte reads: the first three land while the pick count, the target
// and the item count are read, the fourth while an item is read.
inline std::vector<std::string> example_lines() {
  const std::string padding(97, '.');
  const std::string item_padding(20, '.');
  std::vector<std::string> lines = {"4  " + padding, "17 " + padding,
                                    "6  " + padding};
  for (char item = '1'; item <= '6'; ++item) {
    lines.push_back(std::string(1, item) + " " + item_padding);
  }
  return lines;
}

// Runs the program in a child process, in a fresh folder holding `input`,
// with `fault` injected and, when `closed_stream` is a standard stream,
// that stream closed. A status of 77 (tovik::kPlanUnmet) means that some
// part of the fault never came; a run that takes ten seconds is ended by
// SIGALRM, and its status is -1.
inline RunResult run_with_fault(const std::string& input, const Fault& fault,
                                int closed_stream = -1) {
  Scratch scratch;
  scratch.write("tovik.in", input);
  return finish(scratch, start_child(scratch, [&] {
                  // A test runner started in the background may
                  // have SIGINT ignored, which the program would
                  // keep.
                  signal(SIGINT, SIG_DFL);
                  alarm(10);
                  if (closed_stream >= 0) close(closed_stream);
                  tovik::inject_fault(fault);
                  tovik::platform_exit(tovik::run());
                }));
}

inline Fault failure(int call, int error) {
  return {.call = call, .error = error};
}

enum Call { kCreate, kOpen, kRead, kWrite, kClose };

struct Step {
  Call call;
  const char* place;  // as the report shows it
};

// The file calls of a normal run on `lines`, in order, with the place that
// a failure of each one reports. A read happens when the reader first needs
// a byte at a multiple of 128; the place is that of the number whose line
// holds the byte.
inline std::vector<Step> normal_run(const std::vector<std::string>& lines) {
  // The pick count, the target, the item count and any item.
  static constexpr const char* kNumberPlaces[] = {"0002:0001", "0002:0002",
                                                  "0002:0003", "0002:0005"};
  std::vector<Step> steps = {{kCreate, "0001:0001"}, {kOpen, "0001:0002"}};
  int line_start = 0;
  for (int line = 0; line < static_cast<int>(lines.size()); ++line) {
    const int line_end = line_start + static_cast<int>(lines[line].size()) + 2;
    for (int byte = line_start; byte < line_end; ++byte) {
      if (byte % kBlock == 0) {
        steps.push_back({kRead, kNumberPlaces[line < 3 ? line : 3]});
      }
    }
    line_start = line_end;
  }
  steps.push_back({kClose, "0001:0003"});
  steps.push_back({kWrite, "0001:0004"});
  steps.push_back({kClose, "0001:0004"});
  return steps;
}

inline std::string example_input() {
  std::string input;
  for (const std::string& line : example_lines()) input += line + "\r\n";
  return input;
}

// The number of the last call of kind `call` in the normal run on `lines`,
// counted from 1 as the fault build counts.
inline int last_call(const std::vector<std::string>& lines, Call call) {
  const std::vector<Step> steps = normal_run(lines);
  int number = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].call == call) number = static_cast<int>(i + 1);
  }
  return number;
}

// The calls of the worked example's normal run that the tests strike: the
// write of the answer, the close of the output after it, and how many
// calls the run makes.
inline int answer_write() { return last_call(example_lines(), kWrite); }
inline int output_close() { return last_call(example_lines(), kClose); }
inline int example_calls() {
  return static_cast<int>(normal_run(example_lines()).size());
}

}  // namespace tovik_testing

#endif  // TOVIK_TESTING_FAULT_RUN_H_
