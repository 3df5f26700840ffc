// Writes a tovik.in to standard output for timing the count:
//
//   make_input [PICKS [TARGET [SEED]]]
//   make_input --limits      prints the largest PICKS and TARGET
//
// PICKS (2 up to the most picks, by default the most) and TARGET (50 up to
// the largest sum counted, by default that) set the first two numbers; as
// many items as the limits allow follow, drawn from 0..TARGET with TARGET
// among them. With the largest item equal to the target, the target is
// never mirrored, so the count runs over every sum up to TARGET: the
// defaults give the largest input that the limits allow, which
// examples/largest.in holds.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/problem_limits.h"

namespace {

constexpr int kItems = tovik::kMaxItems;

int argument(int argc, char** argv, int index, int fallback, int low,
             int high) {
  if (argc <= index) return fallback;
  char* end = nullptr;
  const long value = std::strtol(argv[index], &end, 10);
  if (*end != '\0' || value < low || value > high) {
    std::fprintf(stderr, "make_input: argument %d must be in %d..%d\n", index,
                 low, high);
    std::exit(2);
  }
  return static_cast<int>(value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--limits") == 0) {
    std::printf("%d %d\n", tovik::kMaxPicks, tovik::kMaxSum);
    return 0;
  }
  const int picks =
      argument(argc, argv, 1, tovik::kMaxPicks, 2, tovik::kMaxPicks);
  const int target =
      argument(argc, argv, 2, tovik::kMaxSum, 50, tovik::kMaxSum);
  uint32_t state =
      static_cast<uint32_t>(argument(argc, argv, 3, 1, 0, 1 << 30));

  std::printf("%d\r\n%d\r\n%d\r\n", picks, target, kItems);
  for (int i = 0; i < kItems; ++i) {
    // A fixed linear congruential generator keeps the file the same on every
    // machine for the same seed.
    state = state * 1664525u + 1013904223u;
    const int value = i == kItems / 2
                          ? target
                          : static_cast<int>((state >> 8) % (target + 1));
    std::printf("%d\r\n", value);
  }
  return 0;
}
