// Test helper: a fixture that gives each test of the text files and the
// stop a scratch folder of its own, on every system, Windows included.

#ifndef TOVIK_TESTING_FOLDER_TEST_H_
#define TOVIK_TESTING_FOLDER_TEST_H_

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "testing/scratch.h"
#include "textio/stop.h"

namespace tovik_testing {

class FolderTest : public ::testing::Test {
 protected:
  // A death test's child on Windows is a new process that runs the whole
  // test again, and it must find the files its parent made; on POSIX it is
  // a fork and knows them. This names the parent's folder for it.
  static constexpr char kDirVariable[] = "TOVIK_FOLDER_TEST_DIR";

  void SetUp() override {
    tovik::clear_pending_error();
    if (const char* inherited = getenv(kDirVariable);
        inherited != nullptr && *inherited != '\0') {
      scratch_ = std::make_unique<Scratch>(inherited);
      return;
    }
    scratch_ = std::make_unique<Scratch>();
    ASSERT_FALSE(scratch_->dir().empty());
    set_dir_variable(scratch_->dir());
  }
  void TearDown() override {
    tovik::clear_pending_error();
    set_dir_variable("");
    scratch_.reset();
  }

  const std::string& dir() const { return scratch_->dir(); }
  std::string path(const char* name) const { return scratch_->path(name); }
  std::string file_bytes(const char* name) const {
    return scratch_->read(name);
  }

 private:
  static void set_dir_variable(const std::string& dir) {
#ifdef _WIN32
    _putenv_s(kDirVariable, dir.c_str());
#else
    setenv(kDirVariable, dir.c_str(), 1);
#endif
  }

  std::unique_ptr<Scratch> scratch_;
};

}  // namespace tovik_testing

#endif  // TOVIK_TESTING_FOLDER_TEST_H_
