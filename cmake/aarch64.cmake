# Cross-builds tovik and its tests for aarch64 Linux with Debian's
# aarch64-linux-gnu-g++. Every program is linked statically, so that it
# needs no aarch64 libraries at run time, and the tests run under
# qemu-aarch64-static from qemu-user-static: the static qemu, because the
# dynamic one cannot start under a limit of 4 open files.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(TOVIK_DEBIAN_ARCHITECTURE arm64)
find_program(TOVIK_QEMU qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TOVIK_QEMU})
