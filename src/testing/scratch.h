// Test helpers: a scratch folder for one run, file contents as strings, and
// the outcome of a run in a child process.

#ifndef TOVIK_TESTING_SCRATCH_H_
#define TOVIK_TESTING_SCRATCH_H_

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace tovik::testing {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A scratch folder, removed with whatever a run leaves in it: files, links
// and empty folders.
class Scratch {
 public:
  Scratch() {
    char pattern[] = "/tmp/tovik_run_XXXXXX";
    if (mkdtemp(pattern) != nullptr) dir_ = pattern;
  }
  ~Scratch() {
    if (DIR* d = opendir(dir_.c_str())) {
      while (const dirent* entry = readdir(d)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string full = dir_ + "/" + name;
        if (unlink(full.c_str()) != 0) rmdir(full.c_str());
      }
      closedir(d);
    }
    rmdir(dir_.c_str());
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::string& dir() const { return dir_; }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  void write(const char* name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  bool exists(const char* name) const {
    return access(path(name).c_str(), F_OK) == 0;
  }

 private:
  std::string dir_;
};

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

// Collects the report and waits for `child` to end. The output file is read
// only when it is a plain file.
inline RunResult finish(const Scratch& scratch, Child child) {
  RunResult result{};
  char buffer[256];
  ssize_t n;
  while ((n = read(child.report_fd, buffer, sizeof buffer)) > 0) {
    result.report.append(buffer, n);
  }
  close(child.report_fd);
  if (child.keyboard >= 0) close(child.keyboard);
  int wait_status = 0;
  waitpid(child.pid, &wait_status, 0);
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  result.out_exists = scratch.exists("tovik.out");
  struct stat info = {};
  if (stat(scratch.path("tovik.out").c_str(), &info) == 0 &&
      S_ISREG(info.st_mode)) {
    result.out = read_file(scratch.path("tovik.out"));
    result.out_mode = info.st_mode & 07777;
  }
  return result;
}

}  // namespace tovik::testing

#endif  // TOVIK_TESTING_SCRATCH_H_
