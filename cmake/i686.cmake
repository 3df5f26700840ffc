# Cross-builds tovik and its tests for i686 Linux with Debian's
# i686-linux-gnu-g++, static. The tests run natively, since an x86-64
# kernel runs i686 programs.
set(TOVIK_CROSS_PROCESSOR i686)
set(TOVIK_CROSS_TRIPLE i686-linux-gnu)
set(TOVIK_DEBIAN_ARCHITECTURE i386)
include(${CMAKE_CURRENT_LIST_DIR}/cross.cmake)
