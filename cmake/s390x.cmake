# Cross-builds tovik and its tests for s390x Linux, which is big-endian,
# with Debian's s390x-linux-gnu-g++, static. The tests run under
# qemu-s390x-static from qemu-user-static: the static qemu, because the
# dynamic one cannot start under a limit of 4 open files.
set(TOVIK_CROSS_PROCESSOR s390x)
set(TOVIK_CROSS_TRIPLE s390x-linux-gnu)
set(TOVIK_CROSS_EMULATOR qemu-s390x-static)
set(TOVIK_DEBIAN_ARCHITECTURE s390x)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
