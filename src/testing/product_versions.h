// Test helper: a fixture that runs each of its tests once over each version
// of the polynomial products that the target has, from the list of
// solver/product_versions.def, so that a processor which would always pick
// the best one still tests the others. A version that this processor does
// not run is skipped, with its reason.

#ifndef TOVIK_TESTING_PRODUCT_VERSIONS_H_
#define TOVIK_TESTING_PRODUCT_VERSIONS_H_

#include <gtest/gtest.h>

#include <string>

#include "solver/processor.h"
#include "solver/products.h"

namespace tovik_testing {

using tovik::ProductVersion;

// A version, its name in the names of the tests, and whether a processor
// runs it.
struct VersionUnderTest {
  ProductVersion version;
  const char* name;
  bool (*runs)(const tovik::Processor&);
};

inline constexpr VersionUnderTest kProductVersions[] = {
#define TOVIK_PRODUCT_VERSION(enumerator, space, name, runs) \
  {ProductVersion::enumerator, #name, tovik::runs},
#include "solver/product_versions.def"
#undef TOVIK_PRODUCT_VERSION
};

class EachProductVersion : public ::testing::TestWithParam<VersionUnderTest> {
 protected:
  void SetUp() override {
    if (!GetParam().runs(tovik::read_processor())) {
      GTEST_SKIP() << "this processor does not run " << GetParam().name;
    }
    tovik::use_version_for_tests(GetParam().version);
  }
  void TearDown() override {
    tovik::use_version_for_tests(tovik::best_version());
  }
};

// The name of a version in the names of the tests.
inline std::string product_version_name(
    const ::testing::TestParamInfo<VersionUnderTest>& info) {
  return info.param.name;
}

}  // namespace tovik_testing

#endif  // TOVIK_TESTING_PRODUCT_VERSIONS_H_
