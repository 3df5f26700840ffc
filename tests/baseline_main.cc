// Test-only: the program with its products held to the baseline version,
// built as the program is, so that the instruction check can hold the
// baseline to its budget on a processor that would choose AVX2.

#include "solver/products.h"
#include "solver/solver.h"

int main() {
  tovik::use_version_for_tests(tovik::ProductVersion::kBaseline);
  return tovik::run();
}
