# Cross-builds tovik.exe and its tests for 64-bit Windows with Debian's
# mingw-w64, with the posix thread model that GoogleTest needs, and every
# program linked statically so that it needs no DLL beyond the system's.
# The tests run under wine, through the wine.sh that the build writes.
set(TOVIK_CROSS_SYSTEM Windows)
set(TOVIK_CROSS_PROCESSOR x86_64)
set(TOVIK_CROSS_TRIPLE x86_64-w64-mingw32)
set(TOVIK_CROSS_COMPILER_SUFFIX -posix)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
set(CMAKE_RC_COMPILER ${TOVIK_CROSS_TRIPLE}-windres)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine.sh)
