// Products of polynomials whose coefficients wrap modulo 2^32, cut off above
// a degree: the count's whole heavy work. Each coefficient is the count for
// one sum.
//
// The products step through whole sets of lanes, so a row must have
// kProductMargin zeros before its place 0 and kProductSlack places after
// `degree`, whatever they hold. What lands past `degree` is never read back
// into a place up to it.

#ifndef TOVIK_SOLVER_PRODUCTS_H_
#define TOVIK_SOLVER_PRODUCTS_H_

#include <stdint.h>

// TOVIK_X86, which the list of the versions tests.
#include "solver/processor.h"  // IWYU pragma: keep

namespace tovik {

// A set of eight lanes, the widest that a version takes, less one place;
// each version's kernels check that these cover its lanes, and the rows of
// the count are laid out by them.
inline constexpr int kProductMargin = 7;
inline constexpr int kProductSlack = 7;

// a = a * b, in place, from the top down.
// REQUIRES: a is not b; 0 <= degree; the rows as above.
void multiply(uint32_t* a, const uint32_t* b, int32_t degree);

// a = a * a, in place.
// REQUIRES: 0 <= degree; the row as above.
void square(uint32_t* a, int32_t degree);

// a = the running sum of a * b: the product of b and the polynomial whose
// edges a holds (the differences of its neighbouring coefficients), in
// place. Fast when a has few coefficients that are not zero.
// REQUIRES: a is not b; 0 <= degree; the rows as above.
void multiply_by_edges(uint32_t* a, const uint32_t* b, int32_t degree);

// The coefficients of square_counts() must be below this.
inline constexpr uint32_t kMaxCount = 1u << 14;

// a = a * a, as square() gives it, for a whose coefficients are all counts
// below kMaxCount, which a version with a 16-bit multiply-add (AVX2's)
// multiplies as 16-bit numbers.
// REQUIRES: a[0..degree] < kMaxCount; 0 <= degree; the row as above.
void square_counts(uint32_t* a, int32_t degree);

// Gives the coefficient of degree `degree` in a * b alone.
// REQUIRES: 0 <= degree; the rows as above.
uint32_t top_coefficient(const uint32_t* a, const uint32_t* b, int32_t degree);

// The versions the products are built in, one for each row of
// solver/product_versions.def: on x86 AVX2 and the baseline, elsewhere the
// baseline alone, which every processor of the target runs.
enum class ProductVersion : uint8_t {
#define TOVIK_PRODUCT_VERSION(enumerator, space, name, runs) enumerator,
#include "solver/product_versions.def"
#undef TOVIK_PRODUCT_VERSION
};

// The best version that this processor runs, which every product runs from
// the first one on. Asks the processor each time; never fails.
ProductVersion best_version();

// Test-only: makes every later product run `version`, so that the tests
// run each version on a processor that would always pick the best one.
// The program never calls it.
// REQUIRES: this processor runs `version`.
void use_version_for_tests(ProductVersion version);

}  // namespace tovik

#endif  // TOVIK_SOLVER_PRODUCTS_H_
