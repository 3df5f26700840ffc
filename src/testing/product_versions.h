// Test helper: a fixture that runs each of its tests once over each version
// of the polynomial products that the target has, so that a processor
// which would always pick the best one still tests the baseline. A version
// that this processor does not run is skipped, with its reason.

#ifndef TOVIK_TESTING_PRODUCT_VERSIONS_H_
#define TOVIK_TESTING_PRODUCT_VERSIONS_H_

#include <gtest/gtest.h>

#include <string>

#include "solver/processor.h"
#include "solver/products.h"

namespace tovik_testing {

using tovik::Version;

class EachProductVersion : public ::testing::TestWithParam<Version> {
 protected:
  void SetUp() override {
    // The baseline runs everywhere; AVX2 only where it is the best.
    if (GetParam() != Version::kBaseline &&
        GetParam() != tovik::best_version()) {
      GTEST_SKIP() << "this processor does not run AVX2";
    }
    tovik::use_version(GetParam());
  }
  void TearDown() override { tovik::use_version(tovik::best_version()); }
};

inline constexpr Version kProductVersions[] = {
    Version::kBaseline,
#ifdef TOVIK_X86
    Version::kAvx2,
#endif
};

// The name of a version in the names of the tests.
inline std::string product_version_name(
    const ::testing::TestParamInfo<Version>& info) {
  return info.param == Version::kBaseline ? "Baseline" : "Avx2";
}

}  // namespace tovik_testing

#endif  // TOVIK_TESTING_PRODUCT_VERSIONS_H_
