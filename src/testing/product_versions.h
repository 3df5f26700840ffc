// Test helper: a fixture that runs each of its tests once over each version
// of the polynomial products, so that a processor which would always pick
// the best one still tests the baseline.

#ifndef TOVIK_TESTING_PRODUCT_VERSIONS_H_
#define TOVIK_TESTING_PRODUCT_VERSIONS_H_

#include <gtest/gtest.h>

#include <string>

#include "solver/products.h"

namespace tovik_testing {

using tovik::Products;
using tovik::use_products;

class EachProductVersion : public ::testing::TestWithParam<Products> {
 protected:
  void SetUp() override { use_products(GetParam()); }
  void TearDown() override { use_products(Products::kBest); }
};

inline constexpr Products kProductVersions[] = {Products::kBest,
                                                Products::kBaseline};

// The name of a version in the names of the tests.
inline std::string product_version_name(
    const ::testing::TestParamInfo<Products>& info) {
  return info.param == Products::kBest ? "Best" : "Baseline";
}

}  // namespace tovik_testing

#endif  // TOVIK_TESTING_PRODUCT_VERSIONS_H_
