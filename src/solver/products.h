// Products of polynomials whose coefficients wrap modulo 2^32, cut off above
// a degree: the count's whole heavy work. Each coefficient is the count for
// one sum.
//
// The products step through whole sets of eight lanes, so a row must have
// kProductMargin zeros before its place 0 and kProductSlack places after
// `degree`, whatever they hold. What lands past `degree` is never read back
// into a place up to it.

#ifndef TOVIK_SOLVER_PRODUCTS_H_
#define TOVIK_SOLVER_PRODUCTS_H_

#include <stdint.h>

namespace tovik {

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
// below kMaxCount, which the AVX2 version multiplies as 16-bit numbers.
// REQUIRES: a[0..degree] < kMaxCount; 0 <= degree; the row as above.
void square_counts(uint32_t* a, int32_t degree);

// Gives the coefficient of degree `degree` in a * b alone.
// REQUIRES: 0 <= degree; the rows as above.
uint32_t top_coefficient(const uint32_t* a, const uint32_t* b, int32_t degree);

// Whether an x86 processor and its system run AVX2, from CPUID leaf 1's
// ECX, XCR0, and leaf 7's EBX; a register that could not be read is 0. A
// pure function of the values, so that every state can be tested.
bool avx2_usable(uint32_t leaf1_ecx, uint32_t xcr0, uint32_t leaf7_ebx);

// The versions of the products: the best one for this processor (AVX2
// where an x86 processor has it), chosen once at the first product, or the
// baseline one, which any processor of the target runs.
enum class Products { kBest, kBaseline };

// Test-only: makes every later product use `set`, so that the tests can run
// both versions on a processor that would always pick the best one. The
// program never calls it.
void use_products(Products set);

}  // namespace tovik

#endif  // TOVIK_SOLVER_PRODUCTS_H_
