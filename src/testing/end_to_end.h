// Test helpers for whole runs of the real binary in a child process: the
// options of a run, starting it, and interrupting and feeding it.
// REQUIRES: TOVIK_BINARY names the binary (and TOVIK_EMULATOR its emulator,
// for a cross-built one).

#ifndef TOVIK_TESTING_END_TO_END_H_
#define TOVIK_TESTING_END_TO_END_H_

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>  // for GTEST_SKIP
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <initializer_list>
#include <string>

#include "testing/child.h"
#include "testing/scratch.h"

// How the child starts the binary, on each kind of system.
#if defined(TOVIK_EMULATOR)
#include "testing/launch_emulated.h"
#elif defined(__APPLE__)
#include "testing/launch_macos.h"
#else
#include "testing/launch_linux.h"
#endif

namespace tovik_testing {

// The lines of an input file, each ended by CR LF.
inline std::string lines(std::initializer_list<std::string> texts) {
  std::string text;
  for (const std::string& line : texts) text += line + "\r\n";
  return text;
}

// The status of a child whose `prepare` step could not make its fault.
inline constexpr int kCannotPrepare = 125;

// Whether the binary under test is a Windows one, run under wine from this
// machine (tests/host).
#ifdef TOVIK_WINDOWS_BINARY
inline constexpr bool kWindowsBinary = true;
#else
inline constexpr bool kWindowsBinary = false;
#endif

// Skips the test, saying `why`, when the binary under test is the Windows
// one, which cannot take it.
#define SKIP_FOR_THE_WINDOWS_BINARY(why) \
  if (tovik_testing::kWindowsBinary) GTEST_SKIP() << (why)

struct RunOptions {
  bool close_stdin = false;
  bool close_stdout = false;
  bool close_stderr = false;
  bool ignore_interrupt =
      false;  // start with SIGINT ignored, as a background job
  // Start with SIGINT blocked and already pending, as a parent that blocked
  // it and was interrupted leaves it.
  bool interrupt_pending = false;
  rlim_t file_size_limit = RLIM_INFINITY;
  // Start with SIGXFSZ ignored, so that a write past the file-size limit
  // fails instead of killing the process: what a Windows program under
  // wine needs, since it sets no signal of its own.
  bool ignore_file_size_signal = false;
  rlim_t open_files_limit = RLIM_INFINITY;
  // Runs in the child, in the scratch folder, right before the program
  // starts; false means the fault cannot be made on this machine.
  bool (*prepare)(const Scratch&) = nullptr;
  // Runs the program on a terminal of its own, made by script(1), whose
  // input the test types into: wine turns a Ctrl+C into a console event
  // only on a terminal. The terminal echoes nothing.
  bool on_terminal = false;
  // Standard output goes to this FIFO in the scratch folder, opened for
  // writing as the program starts, in place of the pipe that finish()
  // reads.
  const char* report_fifo = nullptr;
};

// Starts the binary in `scratch` with SIGINT at its default (unless told to
// ignore it), standard output on a pipe and nothing else open above it.
inline Child start_tovik(const Scratch& scratch, const RunOptions& options) {
  Launch launch = prepare_launch(scratch);
  int keyboard_fds[2] = {-1, -1};
  if (options.on_terminal && pipe(keyboard_fds) != 0) return {-1, -1};
  Child child = start_child(scratch, [&] {
    signal(SIGINT, options.ignore_interrupt ? SIG_IGN : SIG_DFL);
    if (options.ignore_file_size_signal) signal(SIGXFSZ, SIG_IGN);
    if (options.interrupt_pending) {
      sigset_t interrupt;
      sigemptyset(&interrupt);
      sigaddset(&interrupt, SIGINT);
      sigprocmask(SIG_BLOCK, &interrupt, nullptr);
      raise(SIGINT);
    }
    if (options.on_terminal) {
      dup2(keyboard_fds[0], STDIN_FILENO);
      std::string command = "stty -echo && " + terminal_command(launch);
      if (options.report_fifo != nullptr) {
        command += " > '" + scratch.path(options.report_fifo) + "'";
      }
      for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) close(fd);
      execlp("script", "script", "-qec", command.c_str(), "/dev/null", nullptr);
      _exit(127);
    }
    if (options.close_stdin) close(STDIN_FILENO);
    if (options.close_stdout) close(STDOUT_FILENO);
    if (options.close_stderr) close(STDERR_FILENO);
    if (options.report_fifo != nullptr) {
      const int fd = open(scratch.path(options.report_fifo).c_str(), O_WRONLY);
      dup2(fd, STDOUT_FILENO);
      close(fd);
    }
    for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) close(fd);
    open_binary(launch);
    const rlimit size{options.file_size_limit, options.file_size_limit};
    setrlimit(RLIMIT_FSIZE, &size);
    const rlimit files{options.open_files_limit, options.open_files_limit};
    setrlimit(RLIMIT_NOFILE, &files);
    if (options.prepare != nullptr && !options.prepare(scratch)) {
      _exit(kCannotPrepare);
    }
    exec_binary(launch);
  });
  if (options.on_terminal) {
    close(keyboard_fds[0]);
    child.keyboard = keyboard_fds[1];
  }
  return child;
}

// The step of every wait below: a millisecond.
inline void pause_a_millisecond() {
  const timespec pause{0, 1000000};
  nanosleep(&pause, nullptr);
}

// Gives why no terminal can be made here for on_terminal, or nullptr when
// one can: a chroot, for one, often has no /dev/pts.
inline const char* no_terminal() {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) return "no pseudo-terminal can be opened here (/dev/ptmx)";
  const char* slave_name =
      grantpt(master) == 0 && unlockpt(master) == 0 ? ptsname(master) : nullptr;
  const int slave =
      slave_name != nullptr ? open(slave_name, O_RDWR | O_NOCTTY) : -1;
  close(master);
  if (slave < 0)
    return "a pseudo-terminal cannot be opened: is /dev/pts mounted?";
  close(slave);
  return nullptr;
}

// Interrupts the program from the keyboard: Ctrl+C on its terminal when it
// runs on one, SIGINT otherwise.
inline void interrupt(const Child& child) {
  if (child.keyboard >= 0) {
    const char ctrl_c = 0x03;
    (void)!write(child.keyboard, &ctrl_c, 1);
  } else {
    kill(child.pid, SIGINT);
  }
}

// Makes `name` in `scratch` a FIFO that stays open for writing, so that the
// program's reads of it wait, as they do under wine too, which opens it
// without waiting for a writer. Gives the descriptor that holds it open, or
// -1.
inline int make_waiting_fifo(const Scratch& scratch, const char* name) {
  const std::string path = scratch.path(name);
  if (mkfifo(path.c_str(), 0600) != 0) return -1;
  // Linux opens a FIFO for reading and writing at once without waiting.
  return open(path.c_str(), O_RDWR);
}

// Waits up to five seconds for the file `name` to appear in `scratch`.
inline void wait_for(const Scratch& scratch, const char* name) {
  for (int i = 0; i < 5000 && !scratch.exists(name); ++i) {
    pause_a_millisecond();
  }
}

// Opens the FIFO `name` in `scratch` for writing once a reader has it open,
// waiting up to five seconds; gives the descriptor, or -1 when no reader
// came, so that a child that never started cannot hang the test.
inline int open_fifo_for_writing(const Scratch& scratch, const char* name) {
  const std::string path = scratch.path(name);
  for (int i = 0; i < 5000; ++i) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) return fd;
    pause_a_millisecond();
  }
  return -1;
}

// Gives why the descriptors of a running program cannot be looked at here,
// or nullptr when they can.
inline const char* no_descriptor_view() {
  if (kWindowsBinary) {
    return "a Windows program's handles are not descriptors";
  }
#ifdef TOVIK_EMULATOR
  return "the emulator's own files take the closed numbers first";
#else
  return access("/proc/self/fd", F_OK) == 0 ? nullptr
                                            : "there is no /proc/self/fd";
#endif
}

// Gives whether descriptor `fd` of process `pid` is open on the file at
// `path`. Files are compared by identity, device and inode, never by the
// path that /proc shows: for a process in another mount namespace, or past
// a symbolic link, that path differs from `path` though the file is the same.
inline bool descriptor_is(pid_t pid, int fd, const std::string& path) {
  const std::string link =
      "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  struct stat open_file = {};
  struct stat named_file = {};
  return stat(link.c_str(), &open_file) == 0 &&
         stat(path.c_str(), &named_file) == 0 &&
         open_file.st_dev == named_file.st_dev &&
         open_file.st_ino == named_file.st_ino;
}

// Gives whether process `pid` has descriptor `fd` open on anything.
inline bool descriptor_is_open(pid_t pid, int fd) {
  const std::string link =
      "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
  struct stat entry = {};
  return lstat(link.c_str(), &entry) == 0;
}

// Gives whether descriptor `fd` of process `pid` is closed when the
// process runs another program, from the octal flags that /proc shows.
inline bool closes_on_exec(pid_t pid, int fd) {
  const std::string info =
      "/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd);
  FILE* file = fopen(info.c_str(), "r");
  if (file == nullptr) return false;
  unsigned flags = 0;
  char line[128];
  while (fgets(line, sizeof line, file) != nullptr) {
    if (sscanf(line, "flags: %o", &flags) == 1) break;
  }
  fclose(file);
  return (flags & O_CLOEXEC) != 0;
}

// Fills the FIFO that `fd` holds open for reading and writing until a
// write would wait. Gives the number of bytes it took.
inline int fill_fifo(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  int filled = 0;
  while (write(fd, ".", 1) == 1) ++filled;
  fcntl(fd, F_SETFL, flags);
  return filled;
}

// Waits up to five seconds for a task of some process whose standard output
// is the FIFO at `path` to wait inside a write to it, as /proc/PID/wchan
// shows ("pipe_write", or "anon_pipe_write" on later kernels). The process
// is searched for, since under an emulator or a terminal it is not the
// test's child itself. Gives whether one came to.
inline bool wait_for_write_on_fifo(const std::string& path) {
  for (int i = 0; i < 5000; ++i) {
    DIR* processes = opendir("/proc");
    if (processes == nullptr) return false;
    bool waiting = false;
    while (const dirent* entry = readdir(processes)) {
      const pid_t pid = static_cast<pid_t>(atoi(entry->d_name));
      if (pid <= 0 || !descriptor_is(pid, STDOUT_FILENO, path)) continue;
      const std::string tasks = "/proc/" + std::string(entry->d_name) + "/task";
      DIR* threads = opendir(tasks.c_str());
      if (threads == nullptr) continue;
      while (const dirent* task = readdir(threads)) {
        const std::string where =
            read_file(tasks + "/" + task->d_name + "/wchan");
        if (where.find("pipe_write") != std::string::npos) waiting = true;
      }
      closedir(threads);
    }
    closedir(processes);
    if (waiting) return true;
    pause_a_millisecond();
  }
  return false;
}

// Waits up to five seconds for descriptors 3 and 4 of `child` to be open on
// "tovik.out" and "tovik.in" in `scratch`, as the program has them once it
// has opened both; until it starts, the child still holds the test's own
// descriptors. Gives whether they came to.
inline bool wait_for_both_files(const Child& child, const Scratch& scratch) {
  const std::string output = scratch.path("tovik.out");
  const std::string input = scratch.path("tovik.in");
  for (int i = 0; i < 5000; ++i) {
    if (descriptor_is(child.pid, 3, output) &&
        descriptor_is(child.pid, 4, input)) {
      return true;
    }
    pause_a_millisecond();
  }
  return false;
}

// Kills `child` unless it ends within `seconds`, and gives whether it ended
// by itself. The child is left for finish() to collect either way.
inline bool ends_within(const Child& child, int seconds) {
  for (int i = 0; i < seconds * 1000; ++i) {
    siginfo_t info = {};
    if (waitid(P_PID, child.pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == child.pid) {
      return true;
    }
    pause_a_millisecond();
  }
  kill(child.pid, SIGKILL);
  return false;
}

// Runs the binary on `input`, over a stale "tovik.out" that it must empty.
inline RunResult run_tovik(const std::string& input,
                           const RunOptions& options = {}) {
  Scratch scratch;
  scratch.write("tovik.in", input);
  scratch.write("tovik.out", "stale");
  return finish(scratch, start_tovik(scratch, options));
}

}  // namespace tovik_testing

#endif  // TOVIK_TESTING_END_TO_END_H_
