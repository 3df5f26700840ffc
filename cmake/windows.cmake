# Cross-builds tovik.exe and its tests for 64-bit Windows with Debian's
# mingw-w64, with the posix thread model that GoogleTest needs, and every
# program linked statically so that it needs no DLL beyond the system's.
# The tests run under wine, through the wine.sh that the build writes.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(TOVIK_CROSS_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOVIK_CROSS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOVIK_CROSS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${TOVIK_CROSS_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TOVIK_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine.sh)
