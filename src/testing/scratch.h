// Test helpers: a scratch folder for one run, and file contents as strings.

#ifndef TOVIK_TESTING_SCRATCH_H_
#define TOVIK_TESTING_SCRATCH_H_

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace tovik::testing {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A scratch folder, removed with whatever a run leaves in it: files, links
// and empty folders.
class Scratch {
 public:
  Scratch() {
    char pattern[] = "/tmp/tovik_run_XXXXXX";
    if (mkdtemp(pattern) != nullptr) dir_ = pattern;
  }
  ~Scratch() {
    if (DIR* d = opendir(dir_.c_str())) {
      while (const dirent* entry = readdir(d)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string full = dir_ + "/" + name;
        if (unlink(full.c_str()) != 0) rmdir(full.c_str());
      }
      closedir(d);
    }
    rmdir(dir_.c_str());
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::string& dir() const { return dir_; }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  void write(const char* name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  bool exists(const char* name) const {
    return access(path(name).c_str(), F_OK) == 0;
  }

 private:
  std::string dir_;
};

}  // namespace tovik::testing

#endif  // TOVIK_TESTING_SCRATCH_H_
