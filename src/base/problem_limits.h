// The limits of one problem, which the count's tables are sized by and the
// driver checks every input against. Part of the program's interface, with
// the codes and the places: shared by every layer, and including none.

#ifndef TOVIK_BASE_PROBLEM_LIMITS_H_
#define TOVIK_BASE_PROBLEM_LIMITS_H_

#include <stdint.h>

namespace tovik {

// Inputs outside them stop the program with kCodeOutOfLimits, so that no
// table is ever indexed outside its range.
inline constexpr int32_t kMaxPicks = 25;
inline constexpr int32_t kMaxItems = 1000;
inline constexpr int32_t kMaxValue = 1000;
inline constexpr int32_t kMaxSum = 300;

}  // namespace tovik

#endif  // TOVIK_BASE_PROBLEM_LIMITS_H_
