// tovik: counts the ordered selections in "tovik.in" and writes the count to
// "tovik.out". Arguments are ignored.

#include "solver/solver.h"

int main() { return tovik::run(); }
