// Test helper: a scratch folder of one test's own, removed with whatever is
// left in it, and file contents as strings. Runs on every system.

#ifndef TOVIK_TESTING_SCRATCH_H_
#define TOVIK_TESTING_SCRATCH_H_

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <utility>

namespace tovik_testing {

// The bytes of the file `path`, or "" when it cannot be read. The stream
// closes before this returns, since Windows removes no open file.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class Scratch {
 public:
  // A new folder, readable by its owner alone, in the system's folder for
  // temporary files.
  Scratch() {
    namespace fs = std::filesystem;
    std::random_device seed;
    std::error_code error;
    for (int attempt = 0; attempt < 100 && dir_.empty(); ++attempt) {
      const fs::path dir =
          fs::temp_directory_path(error) / ("tovik_" + std::to_string(seed()));
      if (fs::create_directory(dir, error)) dir_ = dir.string();
    }
    fs::permissions(dir_, fs::perms::owner_all, error);
  }
  // Takes over the folder `dir`, which a parent process made.
  explicit Scratch(std::string dir) : dir_(std::move(dir)) {}
  ~Scratch() {
    std::error_code error;
    std::filesystem::remove_all(dir_, error);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  // Empty when no folder could be made.
  const std::string& dir() const { return dir_; }
  std::string path(const char* name) const {
    return (std::filesystem::path(dir_) / name).string();
  }
  void write(const char* name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string read(const char* name) const { return read_file(path(name)); }
  bool exists(const char* name) const {
    std::error_code error;
    return std::filesystem::exists(path(name), error);
  }

 private:
  std::string dir_;
};

}  // namespace tovik_testing

#endif  // TOVIK_TESTING_SCRATCH_H_
