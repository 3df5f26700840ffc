// The places that fatal reports name, shown as SSSS:OOOO: every check site
// and every direct fatal stop has one of its own. The numbers are fixed, so
// that a report means the same thing in every build; segment 1 is the text
// files, segment 2 the count.

#ifndef TOVIK_BASE_PLACES_H_
#define TOVIK_BASE_PLACES_H_

#include <stdint.h>

namespace tovik {

struct Place {
  uint16_t segment;
  uint16_t offset;
};

inline constexpr Place kPlaceCreateOutput{0x0001, 0x0001};
inline constexpr Place kPlaceOpenInput{0x0001, 0x0002};
inline constexpr Place kPlaceCloseInput{0x0001, 0x0003};
// Closing the output also writes the answer line.
inline constexpr Place kPlaceCloseOutput{0x0001, 0x0004};

inline constexpr Place kPlaceReadPickCount{0x0002, 0x0001};
inline constexpr Place kPlaceReadTarget{0x0002, 0x0002};
inline constexpr Place kPlaceReadItemCount{0x0002, 0x0003};
inline constexpr Place kPlaceProblemLimits{0x0002, 0x0004};
inline constexpr Place kPlaceReadItem{0x0002, 0x0005};
inline constexpr Place kPlaceItemLimits{0x0002, 0x0006};
inline constexpr Place kPlaceHalfPicks{0x0002, 0x0007};
inline constexpr Place kPlaceTargetByCap{0x0002, 0x0008};
inline constexpr Place kPlaceSumLimit{0x0002, 0x0009};
// Putting the answer into the output buffer, which one line never fills.
inline constexpr Place kPlaceWriteAnswer{0x0002, 0x000A};

}  // namespace tovik

#endif  // TOVIK_BASE_PLACES_H_
