# The part of a cross build's toolchain that is the same for every target:
# Debian's cross compilers for TOVIK_CROSS_TRIPLE (with the suffix
# TOVIK_CROSS_COMPILER_SUFFIX, if set), every program linked statically so
# that it needs no libraries of the target at run time, and, when
# TOVIK_CROSS_EMULATOR is set, the tests run under that emulator where it
# is installed. The toolchain file of each target sets the TOVIK_CROSS_
# variables (and TOVIK_CROSS_SYSTEM, when it is not Linux), and the Debian
# architecture of its package, and includes this one.
if(NOT TOVIK_CROSS_SYSTEM)
  set(TOVIK_CROSS_SYSTEM Linux)
endif()
set(CMAKE_SYSTEM_NAME ${TOVIK_CROSS_SYSTEM})
set(CMAKE_SYSTEM_PROCESSOR ${TOVIK_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${TOVIK_CROSS_TRIPLE}-gcc${TOVIK_CROSS_COMPILER_SUFFIX})
set(CMAKE_CXX_COMPILER ${TOVIK_CROSS_TRIPLE}-g++${TOVIK_CROSS_COMPILER_SUFFIX})
set(CMAKE_FIND_ROOT_PATH /usr/${TOVIK_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The program is static, and so is every test (cmake/program.cmake).
set(TOVIK_STATIC ON)
# The emulator runs the tests, which require it (cmake/tests.cmake); a
# build without tests, as the arm64 package's, needs none.
if(TOVIK_CROSS_EMULATOR)
  find_program(TOVIK_QEMU ${TOVIK_CROSS_EMULATOR})
  if(TOVIK_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${TOVIK_QEMU})
  endif()
endif()
