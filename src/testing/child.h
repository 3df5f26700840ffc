// Test helper: a run of the program in a child process, started in its
// scratch folder with its standard output on a pipe, and the outcome it
// leaves there. POSIX only. Every test that runs the program in a child
// starts it here.

#ifndef TOVIK_TESTING_CHILD_H_
#define TOVIK_TESTING_CHILD_H_

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "testing/scratch.h"

namespace tovik_testing {

struct RunResult {
  int status;  // the exit status, or -1 when the process did not exit
  std::string report;
  bool out_exists;
  std::string out;
  unsigned out_mode;  // the permission bits of "tovik.out"
};

struct Child {
  pid_t pid;
  int report_fd;      // the read end of the child's standard output
  int keyboard = -1;  // the write end of its terminal's input, if it has one
};

// Starts a child process in `scratch`, with standard output on a pipe whose
// read end the parent keeps in the child's report_fd, and runs `in_child`
// there, which ends the child (by exec or _exit); should it return, the
// child ends with 127, as it does when it cannot enter the folder. Gives a
// pid of -1 when no child could be started.
template <typename InChild>
Child start_child(const Scratch& scratch, InChild in_child) {
  int report[2];
  if (pipe(report) != 0) return {-1, -1};
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(scratch.dir().c_str()) != 0) _exit(127);
    dup2(report[1], STDOUT_FILENO);
    close(report[0]);
    close(report[1]);
    in_child();
    _exit(127);
  }
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    return {-1, -1};
  }
  return {pid, report[0]};
}

// Collects the report and waits for `child` to end. The output file is read
// only when it is a plain file.
inline RunResult finish(const Scratch& scratch, Child child) {
  RunResult result{};
  result.status = -1;
  char buffer[256];
  ssize_t n;
  while ((n = read(child.report_fd, buffer, sizeof buffer)) > 0) {
    result.report.append(buffer, n);
  }
  if (child.report_fd >= 0) close(child.report_fd);
  if (child.keyboard >= 0) close(child.keyboard);
  // With no child, waitpid() would take any child of this process.
  if (child.pid < 0) return result;
  int wait_status = 0;
  waitpid(child.pid, &wait_status, 0);
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  result.out_exists = scratch.exists("tovik.out");
  struct stat info = {};
  if (stat(scratch.path("tovik.out").c_str(), &info) == 0 &&
      S_ISREG(info.st_mode)) {
    result.out = scratch.read("tovik.out");
    result.out_mode = info.st_mode & 07777;
  }
  return result;
}

}  // namespace tovik_testing

#endif  // TOVIK_TESTING_CHILD_H_
