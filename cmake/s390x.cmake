# Cross-builds tovik and its tests for s390x Linux with Debian's
# s390x-linux-gnu-g++. Every program is linked statically, so that it
# needs no s390x libraries at run time, and the tests run under
# qemu-s390x-static from qemu-user-static: the static qemu, because the
# dynamic one cannot start under a limit of 4 open files.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_C_COMPILER s390x-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER s390x-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/s390x-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(TOVIK_DEBIAN_ARCHITECTURE s390x)
find_program(TOVIK_QEMU qemu-s390x-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TOVIK_QEMU})
