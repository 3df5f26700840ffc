// Test helper: how a child starts a cross-built binary under its emulator
// (qemu-user, or wine for a Windows one). Included by end_to_end.h only.
// REQUIRES: TOVIK_BINARY names the binary, TOVIK_EMULATOR its emulator.

#ifndef TOVIK_TESTING_LAUNCH_EMULATED_H_
#define TOVIK_TESTING_LAUNCH_EMULATED_H_

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "testing/scratch.h"

namespace tovik_testing {

struct Launch {
  std::string binary;  // the copy that the emulator opens
};

// The emulator opens the binary by name once `prepare` has run. A copy in
// the scratch folder stays within reach of the user that `prepare` may
// become.
inline Launch prepare_launch(const Scratch& scratch) {
  Launch launch{scratch.path("tovik")};
  scratch.write("tovik", read_file(TOVIK_BINARY));
  chmod(launch.binary.c_str(), 0755);
  return launch;
}

inline void open_binary(Launch&) {}

inline std::string terminal_command(const Launch& launch) {
  return "exec '" TOVIK_EMULATOR "' '" + launch.binary + "'";
}

inline void exec_binary(const Launch& launch) {
  execl(TOVIK_EMULATOR, TOVIK_EMULATOR, launch.binary.c_str(), "ignored",
        "arguments", nullptr);
}

}  // namespace tovik_testing

#endif  // TOVIK_TESTING_LAUNCH_EMULATED_H_
