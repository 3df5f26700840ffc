// Test helper: how a child starts the binary under test on Linux, where it
// runs as it is. Included by end_to_end.h only.
// REQUIRES: TOVIK_BINARY names the binary.

#ifndef TOVIK_TESTING_LAUNCH_LINUX_H_
#define TOVIK_TESTING_LAUNCH_LINUX_H_

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "testing/scratch.h"

namespace tovik_testing {

struct Launch {
  int binary = -1;  // the binary, opened by the child
};

inline Launch prepare_launch(const Scratch&) { return {}; }

// The binary is opened before `prepare` can give up root, so that it runs
// even from a folder that the user it becomes cannot enter (such as
// /root); the descriptor closes as the program starts.
inline void open_binary(Launch& launch) {
  launch.binary = open(TOVIK_BINARY, O_RDONLY | O_CLOEXEC);
}

// The shell command that runs the binary on a terminal.
inline std::string terminal_command(const Launch&) {
  return "exec '" TOVIK_BINARY "'";
}

// Starts the binary with two arguments, which it ignores.
inline void exec_binary(const Launch& launch) {
  char* const arguments[] = {const_cast<char*>("tovik"),
                             const_cast<char*>("ignored"),
                             const_cast<char*>("arguments"), nullptr};
  fexecve(launch.binary, arguments, environ);
}

}  // namespace tovik_testing

#endif  // TOVIK_TESTING_LAUNCH_LINUX_H_
