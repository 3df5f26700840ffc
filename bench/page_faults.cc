// Counts the page faults of a program's runs, in the current folder:
//
//   page_faults PROGRAM... [--runs N]    (default 200 runs each)
//
// Each run is spawned straight from here, with no shell between, and
// wait4() gives its minor faults, the kernel's count for that process
// alone. Prints, for each program, the least, the median and the most:
// "PROGRAM MIN MEDIAN MAX".

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>  // environ

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Runs `program` once and gives its minor page faults; ends this tool when
// the program cannot run or fails.
long faults_of_one_run(const char* program) {
  char* const arguments[] = {const_cast<char*>(program), nullptr};
  pid_t pid;
  if (posix_spawn(&pid, program, nullptr, nullptr, arguments, environ) != 0) {
    std::fprintf(stderr, "page_faults: cannot run %s\n", program);
    std::exit(1);
  }
  int status = 0;
  rusage usage = {};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "page_faults: %s failed\n", program);
    std::exit(1);
  }
  return usage.ru_minflt;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 200;
  std::vector<const char*> programs;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
    } else {
      programs.push_back(argv[i]);
    }
  }
  if (programs.empty() || runs < 1) {
    std::fprintf(stderr, "usage: page_faults PROGRAM... [--runs N]\n");
    return 2;
  }
  for (const char* program : programs) {
    std::vector<long> faults;
    faults.reserve(static_cast<size_t>(runs));
    for (int run = 0; run < runs; ++run) {
      faults.push_back(faults_of_one_run(program));
    }
    std::sort(faults.begin(), faults.end());
    std::printf("%s %ld %ld %ld\n", program, faults.front(),
                faults[faults.size() / 2], faults.back());
  }
  return 0;
}
