// Times tovik against the floor in interleaved pairs, in the current folder:
//
//   pairs FLOOR TOVIK [PAIRS]    (default 2000 pairs)
//
// Each pair runs the floor and tovik, first one and then the other in turn,
// each spawned straight from here with no shell between, and takes the
// ratio of tovik's wall time to the floor's. A shared machine drifts by tens of
// per cent over seconds, but two runs a millisecond apart see the same machine,
// so the median of many pair ratios is steady where a ratio of two separately
// timed blocks is not. Prints the median ratio and the median time of each
// program, in microseconds: "RATIO FLOOR_US TOVIK_US".

#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>  // environ

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double now_us() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e6 +
         static_cast<double>(t.tv_nsec) / 1e3;
}

// Runs `program` once and gives its wall time in microseconds; ends this
// tool when the program cannot run or fails.
double time_one(const char* program) {
  char* const arguments[] = {const_cast<char*>(program), nullptr};
  const double start = now_us();
  pid_t pid;
  if (posix_spawn(&pid, program, nullptr, nullptr, arguments, environ) != 0) {
    std::fprintf(stderr, "pairs: cannot run %s\n", program);
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double elapsed = now_us() - start;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "pairs: %s failed\n", program);
    std::exit(1);
  }
  return elapsed;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pairs FLOOR TOVIK [PAIRS]\n");
    return 2;
  }
  const int pairs = argc > 3 ? std::atoi(argv[3]) : 2000;
  if (pairs < 1) {
    std::fprintf(stderr, "pairs: PAIRS must be at least 1\n");
    return 2;
  }
  // A few pairs first, so that both binaries are in the page cache.
  for (int i = 0; i < 20; ++i) {
    time_one(argv[1]);
    time_one(argv[2]);
  }
  std::vector<double> ratios, floor_us, tovik_us;
  for (int i = 0; i < pairs; ++i) {
    // Whichever runs second runs a little faster, so the pairs take turns.
    double floor_time, tovik_time;
    if (i % 2 == 0) {
      floor_time = time_one(argv[1]);
      tovik_time = time_one(argv[2]);
    } else {
      tovik_time = time_one(argv[2]);
      floor_time = time_one(argv[1]);
    }
    floor_us.push_back(floor_time);
    tovik_us.push_back(tovik_time);
    ratios.push_back(tovik_time / floor_time);
  }
  std::printf("%.4f %.1f %.1f\n", median(ratios), median(floor_us),
              median(tovik_us));
  return 0;
}
