// The floor that tovik is timed against: the least a program can do with the
// same files. It creates tovik.out, reads tovik.in to its end in 128-byte
// blocks, writes one CR LF line and closes both files, with no checks and no
// count. Built and linked like the program, static against musl with its
// layout (cmake/program.cmake), so that the two differ by the work tovik
// does and nothing else.

#include <fcntl.h>
#include <unistd.h>

int main() {
  const int out = ::open("tovik.out", O_WRONLY | O_CREAT | O_TRUNC, 0666);
  const int in = ::open("tovik.in", O_RDONLY);
  char buffer[128];
  while (::read(in, buffer, sizeof buffer) > 0) {
  }
  if (::write(out, "0\r\n", 3) != 3) return 1;
  ::close(in);
  ::close(out);
  return 0;
}
