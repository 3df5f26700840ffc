// Test helper: how a child starts the binary under test on macOS, which has
// no fexecve(): by path, so its tests run from a folder anyone can enter.
// Included by end_to_end.h only.
// REQUIRES: TOVIK_BINARY names the binary.

#ifndef TOVIK_TESTING_LAUNCH_MACOS_H_
#define TOVIK_TESTING_LAUNCH_MACOS_H_

#include <unistd.h>

#include <string>

#include "testing/scratch.h"

namespace tovik_testing {

struct Launch {};

inline Launch prepare_launch(const Scratch&) { return {}; }

inline void open_binary(Launch&) {}

inline std::string terminal_command(const Launch&) {
  return "exec '" TOVIK_BINARY "'";
}

inline void exec_binary(const Launch&) {
  execl(TOVIK_BINARY, "tovik", "ignored", "arguments", nullptr);
}

}  // namespace tovik_testing

#endif  // TOVIK_TESTING_LAUNCH_MACOS_H_
