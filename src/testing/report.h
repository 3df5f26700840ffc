// Test helper: the fatal report that a code and a place should give,
// spelled out here apart from the program's own formatting and its table of
// places. The place comes as users read it, "SSSS:OOOO". Only the fault
// sweeps use it, whose rows are every call of a run times each failure,
// too many to spell out one by one; every other test writes its report as
// a literal, as a user reads it.

#ifndef TOVIK_TESTING_REPORT_H_
#define TOVIK_TESTING_REPORT_H_

#include <stdio.h>

#include <string>

namespace tovik_testing {

inline std::string report(int code, const char* place) {
  char text[64];
  snprintf(text, sizeof text, "Runtime error %03d at %s.\r\n", code, place);
  return text;
}

}  // namespace tovik_testing

#endif  // TOVIK_TESTING_REPORT_H_
