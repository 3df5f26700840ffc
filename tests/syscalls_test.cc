// The system calls of whole runs of the musl binary, with every argument, as
// strace records them, against the lists written out below: an ordinary
// run, one with the standard streams closed, and one whose close of
// "tovik.out" fails, so that the stop empties it by name. A changed flag, an
// added call or a missing one fails.
// REQUIRES: TOVIK_BINARY names the x86-64 musl binary, TOVIK_STRACE strace,
// TOVIK_EXAMPLES the examples folder.

#include <ctype.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "testing/child.h"
#include "testing/scratch.h"

namespace {

using tovik_testing::finish;
using tovik_testing::read_file;
using tovik_testing::Scratch;
using tovik_testing::start_child;

// How the standard streams stand when the run starts.
enum class Streams { kOpen, kClosed };

// The calls of one run of the binary on the dice example, one a line, with
// `inject` (strace's -e inject=, or nothing) applied, or "" when strace
// cannot trace here, which `*why` then says. The start is neutral: the
// execve line, which names the binary, is left out, every address is
// 0xADDR and the thread id that set_tid_address() gives is TID.
std::string traced_calls(Streams streams, const std::string& inject,
                         std::string* why) {
  Scratch scratch;
  scratch.write("tovik.in", read_file(TOVIK_EXAMPLES "/dice.in"));
  const std::string binary = scratch.path("t");
  scratch.write("t", read_file(TOVIK_BINARY));
  chmod(binary.c_str(), 0755);
  const std::string log = scratch.path("calls");
  std::vector<std::string> arguments = {TOVIK_STRACE, "-qq", "-o", log};
  if (!inject.empty()) {
    arguments.push_back("-e");
    arguments.push_back("inject=" + inject);
  }
  arguments.push_back("./t");
  std::vector<char*> argv;
  argv.reserve(arguments.size() + 1);
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const tovik_testing::RunResult r =
      finish(scratch, start_child(scratch, [&] {
               // The run starts as a shell starts a job in the foreground:
               // SIGINT at its default, nothing in the environment, and no
               // file open but the standard streams.
               signal(SIGINT, SIG_DFL);
               const int null = open("/dev/null", O_RDWR);
               if (streams == Streams::kOpen) {
                 dup2(null, STDIN_FILENO);
                 dup2(null, STDERR_FILENO);
               } else {
                 close(STDIN_FILENO);
                 close(STDOUT_FILENO);
                 close(STDERR_FILENO);
               }
               const long most = sysconf(_SC_OPEN_MAX);
               for (int fd = STDERR_FILENO + 1; fd < most && fd < 65536; ++fd) {
                 close(fd);
               }
               char* const empty_environment[] = {nullptr};
               execve(TOVIK_STRACE, argv.data(), empty_environment);
             }));
  std::string calls;
  const std::string traced = read_file(log);
  if (traced.empty()) {
    *why = "strace traced nothing here (status " + std::to_string(r.status) +
           "): ptrace is not allowed to this user or in this container";
    return "";
  }
  size_t at = 0;
  while (at < traced.size()) {
    size_t end = traced.find('\n', at);
    if (end == std::string::npos) end = traced.size();
    std::string line = traced.substr(at, end - at);
    at = end + 1;
    if (line.rfind("execve(", 0) == 0) continue;
    std::string neutral;
    for (size_t i = 0; i < line.size();) {
      if (line.compare(i, 2, "0x") == 0) {
        neutral += "0xADDR";
        i += 2;
        while (i < line.size() && isxdigit(static_cast<unsigned char>(line[i])))
          ++i;
      } else {
        neutral += line[i++];
      }
    }
    if (neutral.rfind("set_tid_address(", 0) == 0) {
      neutral = neutral.substr(0, neutral.rfind("= ") + 2) + "TID";
    }
    // strace pads each call to a column before its result.
    const size_t equals = neutral.rfind(" = ");
    if (equals != std::string::npos) {
      size_t start = equals;
      while (start > 0 && neutral[start - 1] == ' ') --start;
      neutral = neutral.substr(0, start) + neutral.substr(equals);
    }
    calls += neutral + "\n";
  }
  return calls;
}

// What every run does before it opens a file: musl's start, the SIGINT
// handler, without SA_RESTART and with no other signal in its mask, and
// SIGPIPE and SIGXFSZ held back.
const std::string kStart =
    "arch_prctl(ARCH_SET_FS, 0xADDR) = 0\n"
    "set_tid_address(0xADDR) = TID\n"
    "rt_sigaction(SIGINT, NULL, {sa_handler=SIG_DFL, sa_mask=[], "
    "sa_flags=0}, 8) = 0\n"
    "rt_sigprocmask(SIG_UNBLOCK, [RT_1 RT_2], NULL, 8) = 0\n"
    "rt_sigaction(SIGINT, {sa_handler=0xADDR, sa_mask=[], "
    "sa_flags=SA_RESTORER, sa_restorer=0xADDR}, NULL, 8) = 0\n"
    "rt_sigprocmask(SIG_BLOCK, [PIPE XFSZ], NULL, 8) = 0\n";

// The creation of tovik.out as descriptor `fd`, and the reading of
// tovik.in as 4 up to the answer's write to 3.
std::string creation_as(const char* fd) {
  return "openat(AT_FDCWD, \"tovik.out\", "
         "O_WRONLY|O_CREAT|O_TRUNC|O_LARGEFILE|O_CLOEXEC, 0666) = " +
         std::string(fd) + "\n";
}
const std::string kReadAndWrite =
    "openat(AT_FDCWD, \"tovik.in\", O_RDONLY|O_LARGEFILE|O_CLOEXEC) = 4\n"
    "read(4, \"4\\r\\n17\\r\\n6\\r\\n1\\r\\n2\\r\\n3\\r\\n4\\r\\n5\\r\\n6"
    "\\r\\n\", 128) = 28\n"
    "close(4) = 0\n"
    "write(3, \"104\\r\\n\", 5) = 5\n";

TEST(SystemCalls, OfWholeRuns) {
  const struct {
    const char* what;
    Streams streams;
    const char* inject;
    std::string calls;
  } cases[] = {
      {"an ordinary run", Streams::kOpen, "",
       kStart + creation_as("3") + kReadAndWrite +
           "close(3) = 0\n"
           "exit_group(0) = ?\n"},
      // The closed streams are filled with /dev/null, open for reading and
      // writing and kept across an exec, once tovik.out, which took the
      // first of them, has moved above them.
      {"the standard streams closed", Streams::kClosed, "",
       kStart + creation_as("0") +
           "fcntl(0, F_DUPFD_CLOEXEC, 3) = 3\n"
           "fcntl(3, F_SETFD, FD_CLOEXEC) = 0\n"
           "close(0) = 0\n"
           "openat(AT_FDCWD, \"/dev/null\", O_RDWR|O_LARGEFILE) = 0\n"
           "openat(AT_FDCWD, \"/dev/null\", O_RDWR|O_LARGEFILE) = 1\n"
           "openat(AT_FDCWD, \"/dev/null\", O_RDWR|O_LARGEFILE) = 2\n" +
           kReadAndWrite +
           "close(3) = 0\n"
           "exit_group(0) = ?\n"},
      // The close of tovik.out fails, after the answer's write: the stop
      // holds SIGINT back, empties the file by name, without waiting on a
      // FIFO or taking a terminal, closes it at once, and reports.
      {"the close of tovik.out failing", Streams::kOpen,
       "close:error=EIO:when=2",
       kStart + creation_as("3") + kReadAndWrite +
           "close(3) = -1 EIO (Input/output error) (INJECTED)\n"
           "rt_sigprocmask(SIG_BLOCK, [INT], NULL, 8) = 0\n"
           "openat(AT_FDCWD, \"tovik.out\", "
           "O_WRONLY|O_NOCTTY|O_TRUNC|O_NONBLOCK|O_LARGEFILE|O_CLOEXEC) = 4\n"
           "close(4) = 0\n"
           "write(1, \"Runtime error 162 at 0001:0004.\\r\"..., 33) = 33\n"
           "exit_group(162) = ?\n"},
  };
  for (const auto& c : cases) {
    std::string why;
    const std::string calls = traced_calls(c.streams, c.inject, &why);
    if (calls.empty()) GTEST_SKIP() << why;
    EXPECT_EQ(calls, c.calls) << c.what;
  }
}

}  // namespace
