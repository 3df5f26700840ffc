// End-to-end runs of the real binary against faults that the operating
// system makes for real. A fault this machine cannot make (no root, no
// mount namespaces) skips its test and says why.

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef __linux__
#include <sched.h>
#include <sys/mount.h>
#endif

#include <initializer_list>
#include <optional>
#include <string>

#include "testing/child.h"
#include "testing/end_to_end.h"
#include "testing/outcome.h"
#include "testing/scratch.h"

namespace tovik {
namespace {

using tovik_testing::Child;
using tovik_testing::finish;
using tovik_testing::kCannotPrepare;
using tovik_testing::kWindowsBinary;
using tovik_testing::lines;
using tovik_testing::Outcome;
using tovik_testing::outcome;
using tovik_testing::RunOptions;
using tovik_testing::RunResult;
using tovik_testing::Scratch;
using tovik_testing::start_tovik;

const std::string kExample =
    lines({"4", "17", "6", "1", "2", "3", "4", "5", "6"});

// Runs the binary on the worked example in a folder that `arrange` has set
// up, over no old "tovik.out" unless `arrange` makes one.
RunResult run_in(void (*arrange)(const Scratch&), const RunOptions& options) {
  Scratch scratch;
  scratch.write("tovik.in", kExample);
  if (arrange != nullptr) arrange(scratch);
  return finish(scratch, start_tovik(scratch, options));
}

// Gives why there is no full device to write to, or nullptr when there is:
// /dev/full is Linux's own.
const char* no_full_device() {
  return access("/dev/full", W_OK) == 0 ? nullptr : "there is no /dev/full";
}

TEST(RealFaults, OutputOnAFullDevice) {
  if (const char* why = no_full_device()) GTEST_SKIP() << why;
  const RunResult r = run_in(
      [](const Scratch& s) {
        ASSERT_EQ(symlink("/dev/full", s.path("tovik.out").c_str()), 0);
      },
      {});
  EXPECT_EQ(outcome(r),
            (Outcome{101, "Runtime error 101 at 0001:0004.\r\n", ""}));
}

TEST(RealFaults, FilesThatAreFolders) {
  RunResult r = run_in(
      [](const Scratch& s) {
        unlink(s.path("tovik.in").c_str());
        ASSERT_EQ(mkdir(s.path("tovik.in").c_str(), 0700), 0);
      },
      {});
  // POSIX opens a folder for reading and fails the first read; Windows
  // refuses to open it.
  EXPECT_EQ(outcome(r),
            (Outcome{5,
                     kWindowsBinary ? "Runtime error 005 at 0001:0002.\r\n"
                                    : "Runtime error 005 at 0002:0001.\r\n",
                     ""}));

  r = run_in(
      [](const Scratch& s) {
        ASSERT_EQ(mkdir(s.path("tovik.out").c_str(), 0700), 0);
      },
      {});
  EXPECT_EQ(outcome(r),
            (Outcome{5, "Runtime error 005 at 0001:0001.\r\n", ""}));
}

// A Unix socket can be named but not opened (ENXIO): the device-level
// failure of a missing device.
TEST(RealFaults, InputThatIsASocket) {
  SKIP_FOR_THE_WINDOWS_BINARY("wine cannot open a Unix socket's name");
  const Scratch scratch;
  const std::string name = scratch.path("tovik.in");
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  if (name.size() >= sizeof address.sun_path) {
    GTEST_SKIP() << "the scratch folder's path is too long for a socket";
  }
  name.copy(address.sun_path, name.size());
  const int socket_fd = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(socket_fd, 0);
  ASSERT_EQ(bind(socket_fd, reinterpret_cast<const sockaddr*>(&address),
                 sizeof address),
            0);
  const RunResult r = finish(scratch, start_tovik(scratch, {}));
  close(socket_fd);
  EXPECT_EQ(outcome(r),
            (Outcome{152, "Runtime error 152 at 0001:0002.\r\n", ""}));
}

TEST(RealFaults, MissingPaths) {
  // "tovik.out" names a file inside a plain file. Wine reports that with
  // its own code, 267 (ERROR_DIRECTORY), whose low 8 bits are 11.
  RunResult r = run_in(
      [](const Scratch& s) {
        s.write("plain", "");
        ASSERT_EQ(symlink("plain/tovik.out", s.path("tovik.out").c_str()), 0);
      },
      {});
  EXPECT_EQ(outcome(r),
            (Outcome{kWindowsBinary ? 11 : 3,
                     kWindowsBinary ? "Runtime error 267 at 0001:0001.\r\n"
                                    : "Runtime error 003 at 0001:0001.\r\n",
                     std::nullopt}));
  SKIP_FOR_THE_WINDOWS_BINARY(
      "wine starts a program whose folder is gone in a folder "
      "of its own choosing");

  // The current folder is removed before the program starts.
  RunOptions gone;
  gone.prepare = [](const Scratch& s) {
    const std::string folder = s.path("gone");
    return mkdir(folder.c_str(), 0700) == 0 && chdir(folder.c_str()) == 0 &&
           rmdir(folder.c_str()) == 0;
  };
  r = run_in(nullptr, gone);
  EXPECT_EQ(outcome(r),
            (Outcome{3, "Runtime error 003 at 0001:0001.\r\n", std::nullopt}));
}

TEST(RealFaults, TooManyOpenFiles) {
  SKIP_FOR_THE_WINDOWS_BINARY(
      "wine cannot start within a limit of four open files");
  // Standard input, output and error take three of the four numbers, and
  // "tovik.out" the last one.
  RunOptions options;
  options.open_files_limit = 4;
  const RunResult r = run_in(nullptr, options);
  EXPECT_EQ(outcome(r),
            (Outcome{4, "Runtime error 004 at 0001:0002.\r\n", ""}));
}

// With standard input closed and a limit of three open files, "tovik.out"
// takes number 0, and the move above the standard streams fails with
// EINVAL, since no number from 3 up is allowed: the report gives the
// move's own error, whatever the reopening of the closed stream leaves.
TEST(RealFaults, AFailedMoveAboveTheStreamsReportsItsOwnError) {
  SKIP_FOR_THE_WINDOWS_BINARY(
      "wine cannot start within a limit of three open files");
#ifdef TOVIK_EMULATOR
  GTEST_SKIP() << "the emulator's own files take the closed numbers first";
#endif
#ifdef TOVIK_SANITIZED
  GTEST_SKIP() << "a sanitizer's run-time hangs within a limit of three open "
                  "files";
#endif
  RunOptions options;
  options.close_stdin = true;
  options.open_files_limit = 3;
  const RunResult r = run_in(nullptr, options);
  EXPECT_EQ(outcome(r),
            (Outcome{22, "Runtime error 022 at 0001:0001.\r\n", ""}));
}

#ifdef TOVIK_FAULTY_FS
// Mounts the FUSE file system of tests/fuse/faulty_fs.cc on `mount` with
// `input` as its "tovik.in" and `fault` planned, and gives the process
// that serves it once the mount is there, or -1 when it cannot be made.
pid_t mount_faulty_fs(const Scratch& scratch, const std::string& mount,
                      const char* fault) {
  struct stat folder = {};
  if (mkdir(mount.c_str(), 0700) != 0 || stat(mount.c_str(), &folder) != 0) {
    return -1;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    if (freopen("/dev/null", "w", stderr) == nullptr) _exit(127);
    const std::string input = scratch.path("input");
    execl(TOVIK_FAULTY_FS, TOVIK_FAULTY_FS, mount.c_str(), input.c_str(), fault,
          nullptr);
    _exit(127);
  }
  for (int i = 0; pid > 0 && i < 5000; ++i) {
    struct stat now = {};
    if (stat(mount.c_str(), &now) == 0 && now.st_dev != folder.st_dev) {
      return pid;
    }
    if (waitpid(pid, nullptr, WNOHANG) == pid) return -1;
    usleep(1000);
  }
  if (pid > 0) kill(pid, SIGKILL);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return -1;
}
#endif

// The program's own system calls meet real failures of the kernel, through
// a FUSE file system whose reads, writes or closes fail with EIO: each
// call hands the failure up to the report, and "tovik.out" ends empty.
TEST(RealFaults, FailuresOfTheKernelReachTheReport) {
#ifndef TOVIK_FAULTY_FS
  GTEST_SKIP() << "this build has no FUSE file system for tests: only a "
                  "native Linux build with libfuse3-dev makes one";
#else
  if (access("/dev/fuse", F_OK) != 0) {
    GTEST_SKIP() << "there is no /dev/fuse to mount a file system with";
  }
  if (access("/dev/fuse", R_OK | W_OK) != 0) {
    GTEST_SKIP() << "this user may not open /dev/fuse, which mounting a "
                    "file system needs";
  }
  const struct {
    const char* fault;
    int status;
    const char* report;
  } cases[] = {
      {"read", 161, "Runtime error 161 at 0002:0001.\r\n"},
      {"write", 160, "Runtime error 160 at 0001:0004.\r\n"},
      {"close-input", 162, "Runtime error 162 at 0001:0003.\r\n"},
      {"close-output", 162, "Runtime error 162 at 0001:0004.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    const Scratch scratch;
    scratch.write("input", kExample);
    const std::string mount = scratch.path("mount");
    const pid_t server = mount_faulty_fs(scratch, mount, c.fault);
    if (server < 0) {
      GTEST_SKIP() << "a FUSE file system cannot be mounted here (it needs "
                      "root, or fusermount3 from Debian's fuse3)";
    }
    RunResult r;
    {
      const Scratch mounted(mount);
      r = finish(mounted, start_tovik(mounted, {}));
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    EXPECT_EQ(outcome(r), (Outcome{c.status, c.report, ""}));
  }
#endif
}

// Becomes the unprivileged user nobody, as setpriv --reuid=65534
// --regid=65534 --clear-groups does.
bool become_nobody() {
  return geteuid() == 0 && setgroups(0, nullptr) == 0 && setgid(65534) == 0 &&
         setuid(65534) == 0;
}

// Gives why a run as the user nobody cannot be made here, or nullptr when
// it can: switching needs root, and nobody must be able to pass through the
// folders above the scratch folders, which a TMPDIR under /root is not.
const char* no_user_nobody() {
  if (geteuid() != 0) return "switching to user 65534 needs root";
  const Scratch probe;
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string parent = probe.dir().substr(0, probe.dir().rfind('/'));
    _exit(become_nobody() && access(parent.c_str(), X_OK) == 0 ? 0 : 1);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return "user 65534 cannot reach the folder for temporary files";
  }
  return nullptr;
}

TEST(RealFaults, AccessDenied) {
  if (const char* why = no_user_nobody()) GTEST_SKIP() << why;
  SKIP_FOR_THE_WINDOWS_BINARY(
      "wine runs only in a wine prefix of the user's own");

  RunOptions read_only_output;
  read_only_output.prepare = [](const Scratch& s) {
    return chmod(s.dir().c_str(), 0755) == 0 &&
           chmod(s.path("tovik.out").c_str(), 0444) == 0 && become_nobody();
  };
  RunResult r = run_in([](const Scratch& s) { s.write("tovik.out", "old"); },
                       read_only_output);
  EXPECT_EQ(outcome(r),
            (Outcome{5, "Runtime error 005 at 0001:0001.\r\n", "old"}));

  RunOptions unreadable_input;
  unreadable_input.prepare = [](const Scratch& s) {
    return chmod(s.dir().c_str(), 0777) == 0 &&
           chmod(s.path("tovik.in").c_str(), 0) == 0 && become_nobody();
  };
  r = run_in(nullptr, unreadable_input);
  EXPECT_EQ(outcome(r),
            (Outcome{5, "Runtime error 005 at 0001:0002.\r\n", ""}));
}

#ifdef __linux__
// Gives why this machine cannot give a child a private mount namespace, or
// nullptr when it can. The probe runs in a child of its own, so that the
// test process keeps its mounts.
const char* no_private_mounts() {
  const pid_t pid = fork();
  if (pid == 0) {
    if (unshare(CLONE_NEWNS) != 0) _exit(1);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      _exit(2);
    }
    _exit(0);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
    return "the probe for a private mount namespace did not run";
  }
  switch (WEXITSTATUS(status)) {
    case 0:
      return nullptr;
    case 1:
      return "unshare(CLONE_NEWNS) is refused here: it needs root, and a "
             "kernel or container that allows new mount namespaces";
    default:
      return "the mounts cannot be made private: in a chroot whose root is "
             "not a mount point, mount(\"/\", MS_PRIVATE) fails even for root";
  }
}

// Makes the scratch folder a read-only bind mount, in a mount namespace of
// the child's own, as unshare -m gives, and enters it.
bool mount_read_only(const Scratch& s) {
  const char* dir = s.dir().c_str();
  return unshare(CLONE_NEWNS) == 0 &&
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount(dir, dir, nullptr, MS_BIND, nullptr) == 0 &&
         mount(nullptr, dir, nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
               nullptr) == 0 &&
         chdir(dir) == 0;
}

// Mounts an empty /dev over the real one, in a mount namespace of the
// child's own, as some sandboxes give: /dev/null cannot be opened there.
bool hide_devices(const Scratch&) {
  return unshare(CLONE_NEWNS) == 0 &&
         mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("tmpfs", "/dev", "tmpfs", 0, nullptr) == 0;
}
#else
const char* no_private_mounts() { return "mount namespaces are Linux's own"; }
bool mount_read_only(const Scratch&) { return false; }
bool hide_devices(const Scratch&) { return false; }
#endif

TEST(RealFaults, ReadOnlyFileSystem) {
  if (const char* why = no_private_mounts()) GTEST_SKIP() << why;
  SKIP_FOR_THE_WINDOWS_BINARY(
      "the wine server opens the files, outside the child's "
      "mount namespace");
  RunOptions options;
  options.prepare = mount_read_only;
  const RunResult r = run_in(nullptr, options);
  ASSERT_NE(r.status, kCannotPrepare) << "the read-only bind mount failed";
  EXPECT_EQ(outcome(r), (Outcome{150, "Runtime error 150 at 0001:0001.\r\n",
                                 std::nullopt}));
}

// Standard output is closed and /dev/null cannot fill its number, so
// "tovik.out" would take it if the program let it, and the report would
// land in the file.
TEST(RealFaults, ReportNeverLandsInTheOutput) {
  if (const char* why = no_private_mounts()) GTEST_SKIP() << why;
  SKIP_FOR_THE_WINDOWS_BINARY("wine cannot start without /dev");
  RunOptions options;
  options.close_stdout = true;
  options.prepare = hide_devices;
  const RunResult r = run_in(
      [](const Scratch& s) {
        s.write("tovik.in", lines({"2", "x"}));
      },
      options);
  ASSERT_NE(r.status, kCannotPrepare) << "the empty /dev could not be mounted";
  EXPECT_EQ(outcome(r), (Outcome{106, "", ""}));
}

TEST(RealFaults, FileSizeLimitLeavesNoPartialAnswer) {
  // Under a limit of 0 the write fails; under 2, two of the five bytes "104"
  // CR LF reach the file first. Without SIGXFSZ blocked, the limit would
  // kill the process instead. Windows has no file-size limit of its own,
  // but wine meets one, with SIGXFSZ ignored, as a short write; a limit of
  // 0 it meets as a failure of its own (162), so there only 2 is tried.
  for (rlim_t limit : {0, 2}) {
    if (kWindowsBinary && limit == 0) continue;
    RunOptions options;
    options.file_size_limit = limit;
    options.ignore_file_size_signal = kWindowsBinary;
    const RunResult r = run_in(nullptr, options);
    EXPECT_EQ(outcome(r),
              (Outcome{101, "Runtime error 101 at 0001:0004.\r\n", ""}))
        << limit;
  }
}

// Runs a malformed input with standard output made unwritable by
// `prepare`. The report cannot be printed, but the status still carries the
// code, and "tovik.out" is left empty.
void expect_lost_report(bool (*prepare)(const Scratch&)) {
  RunOptions options;
  options.prepare = prepare;
  const RunResult r = run_in(
      [](const Scratch& s) {
        s.write("tovik.in", lines({"2", "x"}));
      },
      options);
  EXPECT_EQ(outcome(r), (Outcome{106, "", ""}));
}

TEST(RealFaults, ReportToAFullDevice) {
  if (const char* why = no_full_device()) GTEST_SKIP() << why;
  expect_lost_report([](const Scratch&) {
    const int fd = open("/dev/full", O_WRONLY);
    return fd >= 0 && dup2(fd, STDOUT_FILENO) == STDOUT_FILENO;
  });
}

TEST(RealFaults, ReportToAPipeWithNoReader) {
  // Writing to a pipe that nobody reads raises SIGPIPE, which must not end
  // the process.
  expect_lost_report([](const Scratch&) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    close(fds[0]);
    return dup2(fds[1], STDOUT_FILENO) == STDOUT_FILENO;
  });
}

// Creating "tovik.out" fails, and standard input is a writable file of the
// user's, as `tovik <>notes.txt` gives: the stop empties nothing that the
// run did not create.
TEST(RealFaults, FailedCreationTouchesNoOtherFile) {
  Scratch scratch;
  scratch.write("tovik.in", kExample);
  scratch.write("notes.txt", "keep me\r\n");
  ASSERT_EQ(mkdir(scratch.path("tovik.out").c_str(), 0700), 0);
  RunOptions options;
  options.prepare = [](const Scratch&) {
    const int fd = open("notes.txt", O_RDWR);
    return fd >= 0 && dup2(fd, STDIN_FILENO) == STDIN_FILENO && close(fd) == 0;
  };
  const RunResult r = finish(scratch, start_tovik(scratch, options));
  ASSERT_NE(r.status, kCannotPrepare);
  EXPECT_EQ(outcome(r),
            (Outcome{5, "Runtime error 005 at 0001:0001.\r\n", ""}));
  EXPECT_EQ(scratch.read("notes.txt"), "keep me\r\n");
}

// The output is opened for writing only, so a write-only "tovik.out" of the
// user's own is replaced.
TEST(RealFaults, WriteOnlyOutputIsReplaced) {
  if (const char* why = no_user_nobody()) GTEST_SKIP() << why;
  SKIP_FOR_THE_WINDOWS_BINARY(
      "wine runs only in a wine prefix of the user's own");
  RunOptions options;
  options.prepare = [](const Scratch& s) {
    const std::string out = s.path("tovik.out");
    return chmod(s.dir().c_str(), 0755) == 0 &&
           chown(out.c_str(), 65534, 65534) == 0 &&
           chmod(out.c_str(), 0222) == 0 && become_nobody();
  };
  const RunResult r =
      run_in([](const Scratch& s) { s.write("tovik.out", "old"); }, options);
  ASSERT_NE(r.status, kCannotPrepare);
  EXPECT_EQ(outcome(r), (Outcome{0, "", "104\r\n"}));
}

// With one standard stream closed, and no /dev/null to fill its gap, no file
// of the run takes its number: each is moved above the standard streams.
TEST(RealFaults, NoFileTakesAClosedStreamsNumber) {
  if (const char* why = no_private_mounts()) GTEST_SKIP() << why;
  if (const char* why = tovik_testing::no_descriptor_view())
    GTEST_SKIP() << why;
  for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    SCOPED_TRACE("stream " + std::to_string(stream));
    Scratch scratch;
    const int input = tovik_testing::make_waiting_fifo(scratch, "tovik.in");
    ASSERT_GE(input, 0);
    RunOptions options;
    options.close_stdin = stream == STDIN_FILENO;
    options.close_stdout = stream == STDOUT_FILENO;
    options.close_stderr = stream == STDERR_FILENO;
    options.prepare = hide_devices;
    const Child child = start_tovik(scratch, options);
    // The program waits on its input once both files are open. Each file
    // takes the free number for a moment before it moves above the
    // streams, so the number must come free again, not be free at once.
    EXPECT_TRUE(tovik_testing::wait_for_both_files(child, scratch));
    bool freed = false;
    for (int i = 0; i < 5000 && !freed; ++i) {
      freed = !tovik_testing::descriptor_is_open(child.pid, stream);
      if (!freed) tovik_testing::pause_a_millisecond();
    }
    EXPECT_TRUE(freed) << "a file kept the closed stream's number";
    kill(child.pid, SIGINT);
    const RunResult r = finish(scratch, child);
    close(input);
    ASSERT_NE(r.status, kCannotPrepare)
        << "the empty /dev could not be mounted";
    EXPECT_EQ(r.status, 255);
  }
}

// "tovik.out" is renamed away while the run waits on its input, and a new
// file of the user's takes its name. A stop that has emptied the run's own
// file through its handle leaves the new one alone: after a malformed
// number, and after the answer's write was cut short by a file-size limit,
// where the file is emptied before its close and the stop comes after.
TEST(RealFaults, AFileThatTookTheOutputsNameIsLeftAlone) {
  SKIP_FOR_THE_WINDOWS_BINARY("Windows has no FIFOs");
  const struct {
    const char* what;
    std::string input;
    rlim_t file_size_limit;
    int status;
    const char* report;
  } cases[] = {
      {"malformed number", "x\r\n", RLIM_INFINITY, 106,
       "Runtime error 106 at 0002:0001.\r\n"},
      {"answer cut short", kExample, 2, 101,
       "Runtime error 101 at 0001:0004.\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Scratch scratch;
    const int input = tovik_testing::make_waiting_fifo(scratch, "tovik.in");
    ASSERT_GE(input, 0);
    RunOptions options;
    options.file_size_limit = c.file_size_limit;
    const Child child = start_tovik(scratch, options);
    tovik_testing::wait_for(scratch, "tovik.out");
    ASSERT_EQ(rename(scratch.path("tovik.out").c_str(),
                     scratch.path("runs.out").c_str()),
              0);
    scratch.write("tovik.out", "the user's own\r\n");
    // The FIFO stays open until the run ends: closed before the program
    // has opened it, it would lose what was written, and the program
    // would wait for a writer for good. The program reads no further than
    // its last number, so it never waits for the end of the file.
    ASSERT_EQ(write(input, c.input.data(), c.input.size()),
              static_cast<ssize_t>(c.input.size()));
    const RunResult r = finish(scratch, child);
    close(input);
    EXPECT_EQ(outcome(r), (Outcome{c.status, c.report, "the user's own\r\n"}));
    EXPECT_EQ(scratch.read("runs.out"), "");
  }
}

// "tovik.out" is a FIFO whose reader has gone by the time a fatal stop
// empties it: emptying through the handle fails, and emptying by name
// must not wait for a reader that never comes.
TEST(RealFaults, EmptyingAFifoWithoutAReaderDoesNotWait) {
  SKIP_FOR_THE_WINDOWS_BINARY("Windows has no FIFOs");
  Scratch scratch;
  ASSERT_EQ(mkfifo(scratch.path("tovik.out").c_str(), 0600), 0);
  const int reader =
      open(scratch.path("tovik.out").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const int input = tovik_testing::make_waiting_fifo(scratch, "tovik.in");
  ASSERT_GE(input, 0);
  const Child child = start_tovik(scratch, {});
  // Until a writer opens the FIFO, a read gives the end of the file; after,
  // it finds no data yet.
  char byte;
  for (int i = 0; i < 5000 && read(reader, &byte, 1) == 0; ++i) {
    tovik_testing::pause_a_millisecond();
  }
  close(reader);
  ASSERT_EQ(write(input, "x\r\n", 3), 3);
  const bool ended = tovik_testing::ends_within(child, 10);
  const RunResult r = finish(scratch, child);
  close(input);
  EXPECT_TRUE(ended) << "the stop waited for a reader";
  EXPECT_EQ(outcome(r),
            (Outcome{106, "Runtime error 106 at 0002:0001.\r\n", ""}));
}

}  // namespace
}  // namespace tovik
