# Cross-builds tovik and its tests for aarch64 Linux with Debian's
# aarch64-linux-gnu-g++, static. The tests run under qemu-aarch64-static
# from qemu-user-static: the static qemu, because the dynamic one cannot
# start under a limit of 4 open files.
set(TOVIK_CROSS_PROCESSOR aarch64)
set(TOVIK_CROSS_TRIPLE aarch64-linux-gnu)
set(TOVIK_CROSS_EMULATOR qemu-aarch64-static)
set(TOVIK_DEBIAN_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
