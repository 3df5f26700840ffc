// Measures what the processor check costs a run: the two CPUID reads that
// it makes (leaf 1, then leaf 7), each the first of its leaf in a fresh
// process, and a CPUID once the process has made many.
//
//   cpuid_cost [RUNS]    (default 200 fresh processes)
//
// Each run is a new process of this tool, spawned with no shell between,
// which times its first leaf-1 read, its first leaf-7 read and then 1000
// more leaf-1 reads with the monotonic clock, and prints them in
// nanoseconds. Prints the medians over the runs: "first leaf 1: N ns",
// "first leaf 7: N ns", "later: N ns". x86 only.

#include <cpuid.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>  // environ

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

long long now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// One fresh process's three figures, in nanoseconds.
int measure_once() {
  unsigned a, b, c, d;
  long long start = now_ns();
  __cpuid(1, a, b, c, d);
  const long long leaf1 = now_ns() - start;
  start = now_ns();
  __cpuid_count(7, 0, a, b, c, d);
  const long long leaf7 = now_ns() - start;
  constexpr int kLater = 1000;
  start = now_ns();
  for (int i = 0; i < kLater; ++i) __cpuid(1, a, b, c, d);
  const long long later = (now_ns() - start) / kLater;
  std::printf("%lld %lld %lld\n", leaf1, leaf7, later);
  return 0;
}

long long median(std::vector<long long> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--once") == 0) return measure_once();
  const int runs = argc > 1 ? std::atoi(argv[1]) : 200;
  std::vector<long long> leaf1, leaf7, later;
  for (int run = 0; run < runs; ++run) {
    int channel[2];
    if (pipe(channel) != 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, channel[0]);
    char once[] = "--once";
    char* const arguments[] = {argv[0], once, nullptr};
    pid_t pid;
    if (posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, arguments,
                    environ) != 0) {
      std::fprintf(stderr, "cpuid_cost: cannot run itself\n");
      return 1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(channel[1]);
    char text[128] = {};
    const ssize_t n = read(channel[0], text, sizeof text - 1);
    close(channel[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    long long one, seven, rest;
    if (n <= 0 ||
        std::sscanf(text, "%lld %lld %lld", &one, &seven, &rest) != 3) {
      std::fprintf(stderr, "cpuid_cost: a run gave no figures\n");
      return 1;
    }
    leaf1.push_back(one);
    leaf7.push_back(seven);
    later.push_back(rest);
  }
  std::printf("first leaf 1: %lld ns\nfirst leaf 7: %lld ns\nlater: %lld ns\n",
              median(leaf1), median(leaf7), median(later));
  return 0;
}
