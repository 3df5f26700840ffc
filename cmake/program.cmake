# The program: its code as core libraries over one build of the platform
# layer each, and the tovik binary, built static against musl, static
# against the system's C library, or dynamic.

# A musl build of the program is always static.
if(TOVIK_STATIC OR TOVIK_MUSL)
  set(TOVIK_PROGRAM_STATIC ON)
else()
  set(TOVIK_PROGRAM_STATIC OFF)
endif()

# Flags that only some linkers take: GNU ld's --as-needed, and -static,
# which macOS refuses for programs.
include(CheckLinkerFlag)
check_linker_flag(CXX -Wl,--as-needed TOVIK_LINKER_AS_NEEDED)
if(TOVIK_PROGRAM_STATIC)
  check_linker_flag(CXX -static TOVIK_LINKER_STATIC)
  if(NOT TOVIK_LINKER_STATIC)
    message(FATAL_ERROR "This linker cannot link a static program.")
  endif()
endif()

# A static cross build links every program statically, its tests too, so
# that they need no libraries of the target under its emulator.
if(CMAKE_CROSSCOMPILING AND TOVIK_STATIC)
  add_link_options(-static)
endif()

# The program's code includes only C library headers and uses nothing from
# the C++ library, so g++ can build it against musl through musl-gcc's specs
# file, which swaps in musl's headers, start files and libc.a. The tests
# still build against the system's C library and C++ library. A cross
# build takes the specs file of the target's own musl-dev, which Debian
# installs beside the build machine's once dpkg knows the target's
# architecture; its paths are the build machine's, outside the target's
# root.
if(TOVIK_MUSL)
  find_file(TOVIK_MUSL_SPECS musl-gcc.specs
    PATHS /usr/lib/${CMAKE_SYSTEM_PROCESSOR}-linux-musl /usr/lib/musl/lib
          /usr/local/musl/lib
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT TOVIK_MUSL_SPECS AND CMAKE_CROSSCOMPILING)
    tovik_missing("TOVIK_MUSL needs" musl-gcc.specs
      musl-dev:${TOVIK_DEBIAN_ARCHITECTURE} ${TOVIK_DEBIAN_ARCHITECTURE})
  elseif(NOT TOVIK_MUSL_SPECS)
    tovik_missing("TOVIK_MUSL needs" musl-gcc.specs musl-tools "")
  endif()
  set(TOVIK_MUSL_FLAGS -specs=${TOVIK_MUSL_SPECS})
endif()

# GCC and Clang warn that a function passing a 32-byte vector has another
# ABI with AVX2 than without. The products' helpers that do are always
# inlined, so no call crosses from one to the other, and the warning is
# noise; a pragma cannot silence it when GCC's link optimises across files,
# so the flag goes to every compile, and to GCC's links.
add_compile_options(-Wno-psabi)
if(CMAKE_CXX_COMPILER_ID STREQUAL GNU)
  add_link_options(-Wno-psabi)
endif()

# In a square, the partners of a coefficient in one set of lanes are those
# of the set above two steps earlier. GCC's predictive commoning keeps them
# in registers from step to step, runs out of them and spills, where
# loading them again costs nothing: each is an operand of its multiply.
# And GCC's reassociation takes a sum's terms apart from the sum they are
# added to, adding them up first: where a multiply-accumulate adds each
# term to the sum in one instruction, as NEON's does, that costs a multiply
# and an addition more for each sum.
set_source_files_properties(src/solver/products.cc PROPERTIES
  COMPILE_OPTIONS
  "$<$<CXX_COMPILER_ID:GNU>:-fno-predictive-commoning;-fno-tree-reassoc>")

# The program's code has no exceptions and no run-time type information.
function(tovik_program_code target)
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti)
endfunction()

# The program's code over one build of the platform layer, given as its
# sources: a system module over what lies beneath it, or the fuzzer's
# memory module. Each is built only for a target that links it, so that a
# build without tests builds the program's core once.
function(tovik_core_library name)
  add_library(${name} STATIC EXCLUDE_FROM_ALL
    src/textio/text_file.cc src/textio/stop.cc
    src/solver/solver.cc src/solver/products.cc src/solver/processor.cc
    ${ARGN})
  target_include_directories(${name} PUBLIC src)
  tovik_program_code(${name})
endfunction()

if(WIN32)
  set(TOVIK_PLATFORM src/platform/windows.cc src/platform/windows_calls.cc)
else()
  set(TOVIK_PLATFORM src/platform/posix.cc src/platform/posix_calls.cc)
endif()
tovik_core_library(tovik_core ${TOVIK_PLATFORM})

# Builds and links `target` as the program is: static against musl, static
# against the system's C library, or dynamic without the C++ run-time
# library, which the program does not use, so that its start-up
# allocations stay out of the process.
function(tovik_build_like_the_program target)
  if(TOVIK_MUSL)
    target_compile_options(${target} PRIVATE ${TOVIK_MUSL_FLAGS})
    target_link_options(${target} PRIVATE ${TOVIK_MUSL_FLAGS} -static
      ${TOVIK_LEAN_LAYOUT})
  elseif(TOVIK_STATIC)
    target_link_options(${target} PRIVATE -static)
  elseif(TOVIK_LINKER_AS_NEEDED)
    target_link_options(${target} PRIVATE -Wl,--as-needed)
  endif()
endfunction()

# The layout of the static musl binary, which every run maps: the headers,
# the code and the read-only data in one segment, readable and executable,
# so that one page fault maps all three, where a separate code segment
# takes one fault for each of the three; no RELRO part in the writable
# data, which static musl never protects and which would only push the
# data across one more page; no build id, and no unused section. No
# segment is both writable and executable.
set(TOVIK_LEAN_LAYOUT -Wl,-z,noseparate-code -Wl,-z,norelro
  -Wl,--gc-sections -Wl,--build-id=none)

# The program's own build of the core: the tests' one, unless the program is
# built against musl.
if(TOVIK_MUSL)
  tovik_core_library(tovik_core_musl ${TOVIK_PLATFORM})
  tovik_build_like_the_program(tovik_core_musl)
  set(TOVIK_PROGRAM_CORE tovik_core_musl)
else()
  set(TOVIK_PROGRAM_CORE tovik_core)
endif()

add_executable(tovik src/solver/main.cc)
tovik_program_code(tovik)
target_link_libraries(tovik PRIVATE ${TOVIK_PROGRAM_CORE})
tovik_build_like_the_program(tovik)
# A Windows linker stamps the time of the link into the binary; without it,
# two builds of one commit give the same bytes.
if(WIN32)
  target_link_options(tovik PRIVATE -Wl,--no-insert-timestamp)
endif()

# An optimised program is optimised across its files as well: the reader's
# checks, the driver's calls into the text layer and the calls beneath the
# platform layer inline.
include(CheckIPOSupported)
check_ipo_supported(RESULT TOVIK_IPO LANGUAGES CXX)
if(TOVIK_IPO)
  set_property(TARGET tovik ${TOVIK_PROGRAM_CORE}
    PROPERTY INTERPROCEDURAL_OPTIMIZATION_RELEASE ON)
endif()
