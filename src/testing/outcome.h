// Test helper: what a run of the program leaves its user (its status, its
// report and "tovik.out") as one value, which a test compares whole and a
// failure prints whole, with CR, LF and every other control byte shown.
// POSIX only, as RunResult is.

#ifndef TOVIK_TESTING_OUTCOME_H_
#define TOVIK_TESTING_OUTCOME_H_

#include <optional>
#include <ostream>
#include <string>

#include "testing/child.h"

namespace tovik_testing {

struct Outcome {
  int status;
  std::string report;
  std::optional<std::string> out;  // std::nullopt: there is no "tovik.out"
  bool operator==(const Outcome&) const = default;
};

inline Outcome outcome(const RunResult& r) {
  return {r.status, r.report,
          r.out_exists ? std::optional<std::string>(r.out) : std::nullopt};
}

// The bytes as a C string literal writes them: CR as \r, LF as \n, and
// other control bytes and high ones in hexadecimal.
inline std::string shown(const std::string& bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "\"";
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '\r') {
      text += "\\r";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '"' || c == '\\') {
      text += std::string("\\") + c;
    } else if (b < 0x20 || b >= 0x7F) {
      text += std::string("\\x") + kHex[b >> 4] + kHex[b & 0xF];
    } else {
      text += c;
    }
  }
  return text + "\"";
}

// How GoogleTest prints an Outcome: it looks the function up by this name.
inline void PrintTo(const Outcome& o,  // NOLINT(readability-identifier-naming)
                    std::ostream* os) {
  *os << "{status " << o.status << ", report " << shown(o.report)
      << ", tovik.out " << (o.out ? shown(*o.out) : "absent") << "}";
}

}  // namespace tovik_testing

#endif  // TOVIK_TESTING_OUTCOME_H_
