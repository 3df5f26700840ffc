// The polynomial products against a plain schoolbook product, in each
// version, at every degree where a set of lanes starts or ends.

#include "solver/products.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "testing/product_versions.h"

namespace tovik {
namespace {

// A row as the products need it: zeros before place 0, slack after the
// degree filled with noise, which must never reach a place up to it.
struct Row {
  std::vector<uint32_t> places;
  uint32_t* at0() { return places.data() + kProductMargin; }
};

Row random_row(int32_t degree, std::mt19937& random) {
  Row row;
  row.places.assign(kProductMargin + degree + 1 + kProductSlack, 0);
  for (int32_t k = 0; k <= degree + kProductSlack; ++k) {
    // Mostly small counts, now and then a wrapping one or a zero.
    const uint32_t kind = random() % 8;
    row.at0()[k] = kind == 0 ? 0 : kind == 1 ? random() : random() % 50;
  }
  return row;
}

std::vector<uint32_t> schoolbook(const uint32_t* a, const uint32_t* b,
                                 int32_t degree) {
  std::vector<uint32_t> out(degree + 1, 0);
  for (int32_t i = 0; i <= degree; ++i) {
    for (int32_t j = 0; i + j <= degree; ++j) out[i + j] += a[i] * b[j];
  }
  return out;
}

class ProductsTest : public tovik_testing::EachProductVersion {};

INSTANTIATE_TEST_SUITE_P(Versions, ProductsTest,
                         ::testing::ValuesIn(tovik_testing::kProductVersions),
                         tovik_testing::product_version_name);

TEST_P(ProductsTest, MatchTheSchoolbookProduct) {
  std::mt19937 random(7);
  // Every degree up to nine sets of lanes, so that the square's groups of
  // sets end in every way, and the largest two.
  std::vector<int32_t> degrees = {299, 300};
  for (int32_t degree = 0; degree < 72; ++degree) degrees.push_back(degree);
  for (const int32_t degree : degrees) {
    SCOPED_TRACE("degree " + std::to_string(degree));
    Row a = random_row(degree, random);
    const Row b = random_row(degree, random);
    Row b_copy = b;

    const std::vector<uint32_t> product =
        schoolbook(a.at0(), b_copy.at0(), degree);
    EXPECT_EQ(top_coefficient(a.at0(), b_copy.at0(), degree), product[degree]);
    // The product by the polynomial whose edges a holds is the running
    // sum of the product by a: with a as it is, and with a few edges.
    for (const bool sparse : {false, true}) {
      Row edges = a;
      if (sparse) {
        for (int32_t k = 0; k <= degree; ++k) {
          if (random() % 16 != 0) edges.at0()[k] = 0;
        }
      }
      std::vector<uint32_t> running =
          schoolbook(edges.at0(), b_copy.at0(), degree);
      for (int32_t k = 1; k <= degree; ++k) running[k] += running[k - 1];
      multiply_by_edges(edges.at0(), b_copy.at0(), degree);
      EXPECT_EQ(std::vector<uint32_t>(edges.at0(), edges.at0() + degree + 1),
                running)
          << (sparse ? "a few edges" : "every place an edge");
    }
    multiply(a.at0(), b_copy.at0(), degree);
    EXPECT_EQ(std::vector<uint32_t>(a.at0(), a.at0() + degree + 1), product);
    // b is only read, and the places before 0 stay zero.
    EXPECT_EQ(
        std::vector<uint32_t>(b_copy.at0(), b_copy.at0() + degree + 1),
        std::vector<uint32_t>(b.places.begin() + kProductMargin,
                              b.places.begin() + kProductMargin + degree + 1));
    for (int k = 0; k < kProductMargin; ++k) EXPECT_EQ(a.places[k], 0u);

    const std::vector<uint32_t> square_of_b =
        schoolbook(b_copy.at0(), b_copy.at0(), degree);
    square(b_copy.at0(), degree);
    EXPECT_EQ(std::vector<uint32_t>(b_copy.at0(), b_copy.at0() + degree + 1),
              square_of_b);

    // Counts: small ones, and every one the largest, 16,383, whose
    // products and doubled sums are the largest the 16-bit square takes.
    for (const bool largest : {false, true}) {
      Row counts = random_row(degree, random);
      for (int32_t k = 0; k <= degree; ++k) {
        counts.at0()[k] = largest ? 16383 : random() % 1001;
      }
      const std::vector<uint32_t> square_of_counts =
          schoolbook(counts.at0(), counts.at0(), degree);
      square_counts(counts.at0(), degree);
      EXPECT_EQ(std::vector<uint32_t>(counts.at0(), counts.at0() + degree + 1),
                square_of_counts)
          << (largest ? "the largest counts" : "small counts");
      for (int k = 0; k < kProductMargin; ++k) EXPECT_EQ(counts.places[k], 0u);
    }
  }
}

}  // namespace
}  // namespace tovik
