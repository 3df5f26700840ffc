// Test-only: a file system in memory, through FUSE, whose calls fail with
// EIO on demand, so that the program's real system calls meet real
// failures of the kernel: the read of "tovik.in", the write of
// "tovik.out", or the close of either (the kernel hands a failed flush to
// close()).
//
//   faulty_fs MOUNTPOINT INPUT FAULT
//
// INPUT is a file whose bytes the mount's "tovik.in" holds. FAULT is one
// of read, write, close-input and close-output. The file system runs in
// the foreground, on one thread, until SIGTERM unmounts it.

#define FUSE_USE_VERSION 31
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <string.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>

namespace {

std::map<std::string, std::string> g_files;  // by path, "/tovik.in"
std::string g_fault;

bool fails(const char* what) { return g_fault == what; }

int get_attributes(const char* path, struct stat* info, fuse_file_info*) {
  memset(info, 0, sizeof *info);
  if (strcmp(path, "/") == 0) {
    info->st_mode = S_IFDIR | 0755;
    info->st_nlink = 2;
    return 0;
  }
  const auto file = g_files.find(path);
  if (file == g_files.end()) return -ENOENT;
  info->st_mode = S_IFREG | 0644;
  info->st_nlink = 1;
  info->st_size = static_cast<off_t>(file->second.size());
  return 0;
}

int open_file(const char* path, fuse_file_info* fi) {
  const auto file = g_files.find(path);
  if (file == g_files.end()) return -ENOENT;
  if ((fi->flags & O_TRUNC) != 0) file->second.clear();
  return 0;
}

int create_file(const char* path, mode_t, fuse_file_info*) {
  g_files[path].clear();
  return 0;
}

int truncate_file(const char* path, off_t size, fuse_file_info*) {
  const auto file = g_files.find(path);
  if (file == g_files.end()) return -ENOENT;
  file->second.resize(static_cast<size_t>(size));
  return 0;
}

int read_file(const char* path, char* buffer, size_t size, off_t offset,
              fuse_file_info*) {
  if (fails("read")) return -EIO;
  const std::string& bytes = g_files[path];
  const auto at = static_cast<size_t>(offset);
  if (at >= bytes.size()) return 0;
  return static_cast<int>(bytes.copy(buffer, size, at));
}

int write_file(const char* path, const char* buffer, size_t size, off_t offset,
               fuse_file_info*) {
  if (fails("write")) return -EIO;
  std::string& bytes = g_files[path];
  const auto at = static_cast<size_t>(offset);
  if (bytes.size() < at + size) bytes.resize(at + size);
  bytes.replace(at, size, buffer, size);
  return static_cast<int>(size);
}

int flush_file(const char* path, fuse_file_info*) {
  if (fails("close-input") && strcmp(path, "/tovik.in") == 0) return -EIO;
  if (fails("close-output") && strcmp(path, "/tovik.out") == 0) return -EIO;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return 2;
  std::ifstream input(argv[2], std::ios::binary);
  g_files["/tovik.in"] = {std::istreambuf_iterator<char>(input), {}};
  g_fault = argv[3];
  fuse_operations operations = {};
  operations.getattr = get_attributes;
  operations.open = open_file;
  operations.create = create_file;
  operations.truncate = truncate_file;
  operations.read = read_file;
  operations.write = write_file;
  operations.flush = flush_file;
  char* fuse_argv[] = {argv[0], const_cast<char*>("-f"),
                       const_cast<char*>("-s"), argv[1], nullptr};
  return fuse_main(4, fuse_argv, &operations, nullptr);
}
