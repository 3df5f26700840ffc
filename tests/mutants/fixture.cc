// A fixture for tools/mutants.pl: one line for each kind of slip, and one
// for each kind of line that it leaves alone.
#include <stdint.h>
/* a block comment
   if (a < b) return 1; */
static_assert(sizeof(int) >= 4);
template <typename T> int f(T t);
bool operator<(const A& a, const A& b);

int sample(int a, int b) {
  if (a < b) return 1;
  while (a == 0 || b != 0) {
    a = clamp(a, b);
  }
  const char* text = "a < b";
  return a >= 2 && b <= 0;
}
