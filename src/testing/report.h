// Test helper: the fatal report that a code and a place should give,
// spelled out here apart from the program's own formatting.

#ifndef TOVIK_TESTING_REPORT_H_
#define TOVIK_TESTING_REPORT_H_

#include <stdio.h>

#include <string>

#include "textio/places.h"

namespace tovik::testing {

inline std::string report(int code, Place place) {
  char text[64];
  snprintf(text, sizeof text, "Runtime error %03d at %04X:%04X.\r\n", code,
           place.segment, place.offset);
  return text;
}

}  // namespace tovik::testing

#endif  // TOVIK_TESTING_REPORT_H_
