# The tests: the unit tests beside each module, the black-box runs of the
# real binary in tests/, the fault sweep over the fault build, and the
# checks of the binary, the manual and the packages, as scripts in tests/.
# Every test gets the default timeout, a minute, unless it says otherwise.

# A cross build's tests run under its emulator, which its toolchain file
# looks for.
if(TOVIK_CROSS_EMULATOR AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  tovik_missing("The tests need" ${TOVIK_CROSS_EMULATOR} qemu-user-static ""
    ${TOVIK_TESTS_OFF})
endif()

# A cross build compiles GoogleTest for its target from Debian's googletest
# sources; a native one uses the system's.
if(CMAKE_CROSSCOMPILING)
  set(TOVIK_GTEST_SOURCE /usr/src/googletest CACHE PATH
    "The GoogleTest sources that a cross build compiles")
  if(NOT EXISTS ${TOVIK_GTEST_SOURCE}/CMakeLists.txt)
    tovik_missing("A cross build's tests need"
      "the GoogleTest sources in ${TOVIK_GTEST_SOURCE}" googletest ""
      ${TOVIK_TESTS_OFF})
  endif()
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${TOVIK_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL)
  # Its warnings are not the program's to fix.
  target_compile_options(gtest PRIVATE -w)
  target_compile_options(gtest_main PRIVATE -w)
else()
  find_package(GTest)
  if(NOT GTest_FOUND)
    tovik_missing("The tests need" GoogleTest libgtest-dev ""
      "${TOVIK_TESTS_OFF}, as the program preset does")
  endif()
endif()
include(GoogleTest)
# Listing the tests of a binary can take a while only under wine, which
# sets these two in cmake/wine_tests.cmake.
set(TOVIK_DISCOVERY_TIMEOUT 5)
set(TOVIK_TEST_FIXTURE)

# Finds a program that a test needs. A missing one stops the configure
# step, so that no test can quietly go missing from a build.
function(tovik_require_program variable program package)
  find_program(${variable} ${program})
  if(NOT ${variable})
    tovik_missing("The tests need" ${program} ${package} "" ${TOVIK_TESTS_OFF})
  endif()
endfunction()

# Registers the checks of `script`, a shell script in tests/, as the test
# `name`, with the arguments that follow.
function(tovik_script_test name script)
  add_test(NAME ${name} COMMAND sh ${CMAKE_SOURCE_DIR}/tests/${script} ${ARGN})
endfunction()

if(WIN32 AND CMAKE_CROSSCOMPILING)
  include(cmake/wine_tests.cmake)
endif()

# The unit tests of the program's own code, which run on every system, and
# on POSIX the black-box runs of the real binary, through the emulator of a
# cross build. On Windows those run from the build machine, in
# cmake/wine_tests.cmake.
add_executable(tovik_tests
  src/textio/text_file_test.cc
  src/textio/stop_test.cc
  src/solver/solver_test.cc
  src/solver/products_test.cc
  src/solver/processor_test.cc)
if(WIN32)
  # On Windows the unit tests link the module over the fault build of the
  # calls beneath it, whose record they check; so does tovik_fault_runs,
  # the program with its faults planned on its command line, which the
  # build machine's tests run under wine (tests/windows_faults_test.cc).
  tovik_core_library(tovik_core_faults src/platform/windows.cc
    src/platform/windows_faults.cc)
  target_link_libraries(tovik_tests PRIVATE tovik_core_faults
                        GTest::gtest_main)
  target_sources(tovik_tests PRIVATE src/platform/windows_test.cc)
  add_executable(tovik_fault_runs tests/windows_fault_main.cc)
  target_link_libraries(tovik_fault_runs PRIVATE tovik_core_faults)
else()
  target_link_libraries(tovik_tests PRIVATE tovik_core GTest::gtest_main)
  target_sources(tovik_tests PRIVATE
    src/platform/posix_test.cc
    tests/tovik_test.cc
    tests/faults_test.cc)
  target_compile_definitions(tovik_tests PRIVATE
    TOVIK_BINARY="$<TARGET_FILE:tovik>")
  # A sanitizer's run-time in the binary needs room of its own.
  if(CMAKE_CXX_FLAGS MATCHES "sanitize")
    target_compile_definitions(tovik_tests PRIVATE TOVIK_SANITIZED)
  endif()
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    target_compile_definitions(tovik_tests PRIVATE
      TOVIK_EMULATOR="${CMAKE_CROSSCOMPILING_EMULATOR}")
  endif()
  add_dependencies(tovik_tests tovik)
endif()
gtest_discover_tests(tovik_tests NO_PRETTY_VALUES
  DISCOVERY_TIMEOUT ${TOVIK_DISCOVERY_TIMEOUT}
  PROPERTIES ${TOVIK_TEST_FIXTURE})

# The reader under every kind of read, and whole runs under them, over the
# memory build of the platform layer, whose reads follow a plan that each
# test sets; and that build's own tests. The enumeration takes every line
# of four bytes where the code is optimised and runs natively, and every
# 23rd elsewhere: unoptimised, under a sanitizer, under qemu or under wine.
tovik_core_library(tovik_core_memory_reads src/platform/memory.cc)
add_executable(tovik_reads_tests src/textio/text_file_reads_test.cc
  src/platform/memory_test.cc tests/memory_runs_test.cc)
target_link_libraries(tovik_reads_tests PRIVATE tovik_core_memory_reads
                      GTest::gtest_main)
if(CMAKE_CROSSCOMPILING_EMULATOR OR WIN32 OR CMAKE_BUILD_TYPE STREQUAL Debug)
  target_compile_definitions(tovik_reads_tests PRIVATE TOVIK_READS_STRIDE=23)
endif()
gtest_discover_tests(tovik_reads_tests NO_PRETTY_VALUES
  DISCOVERY_TIMEOUT ${TOVIK_DISCOVERY_TIMEOUT}
  PROPERTIES ${TOVIK_TEST_FIXTURE})

# A FUSE file system whose reads, writes and closes fail on demand, so
# that the end-to-end runs meet real failures of the kernel: native Linux
# builds make it, with Debian's libfuse3-dev.
if(CMAKE_SYSTEM_NAME STREQUAL Linux AND NOT CMAKE_CROSSCOMPILING)
  find_path(TOVIK_FUSE_INCLUDE fuse.h PATH_SUFFIXES fuse3)
  find_library(TOVIK_FUSE_LIBRARY fuse3)
  if(NOT TOVIK_FUSE_INCLUDE OR NOT TOVIK_FUSE_LIBRARY)
    tovik_missing("The tests need" libfuse3 libfuse3-dev "" ${TOVIK_TESTS_OFF})
  endif()
  add_executable(faulty_fs tests/fuse/faulty_fs.cc)
  target_include_directories(faulty_fs PRIVATE ${TOVIK_FUSE_INCLUDE})
  target_link_libraries(faulty_fs PRIVATE ${TOVIK_FUSE_LIBRARY})
  target_compile_definitions(faulty_fs PRIVATE _FILE_OFFSET_BITS=64)
  target_compile_definitions(tovik_tests PRIVATE
    TOVIK_FAULTY_FS="$<TARGET_FILE:faulty_fs>")
  add_dependencies(tovik_tests faulty_fs)
endif()

# The fault sweep runs the whole program over the POSIX module with the
# fault build of the system calls beneath it, which only this test binary
# links.
if(NOT WIN32)
  tovik_core_library(tovik_core_faults src/platform/posix.cc
    src/platform/posix_faults.cc)
  add_executable(tovik_fault_tests tests/fault_sweep_test.cc
    tests/fault_stop_test.cc tests/stop_instants_test.cc)
  target_link_libraries(tovik_fault_tests PRIVATE tovik_core_faults
                        GTest::gtest_main)
  target_compile_definitions(tovik_fault_tests PRIVATE
    TOVIK_EXAMPLES="${CMAKE_SOURCE_DIR}/examples")
  gtest_discover_tests(tovik_fault_tests)
endif()

# The x86 binaries choose their products by asking the processor. No
# function of theirs but the AVX2 products may hold an instruction above
# the baseline, and under qemu-user they must run on models with and
# without each feature asked for. Sanitizer and coverage builds, which
# bring code of their own, are left out.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "${TOVIK_X86_PROCESSORS}"
   AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize|profile")
  tovik_script_test(tovik_baseline_instructions baseline_instructions_test.sh
    ${CMAKE_OBJDUMP} $<TARGET_FILE:tovik>
    ${CMAKE_SOURCE_DIR}/src/solver/product_versions.def)
  if(NOT WIN32)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "86$")
      tovik_require_program(TOVIK_QEMU_X86 qemu-i386-static qemu-user-static)
    else()
      tovik_require_program(TOVIK_QEMU_X86 qemu-x86_64-static qemu-user-static)
    endif()
    add_executable(tovik_cpu_model_tests tests/cpu_models_test.cc)
    target_include_directories(tovik_cpu_model_tests PRIVATE src)
    target_link_libraries(tovik_cpu_model_tests PRIVATE GTest::gtest_main)
    target_compile_definitions(tovik_cpu_model_tests PRIVATE
      TOVIK_BINARY="$<TARGET_FILE:tovik>" TOVIK_QEMU="${TOVIK_QEMU_X86}"
      TOVIK_EXAMPLES="${CMAKE_SOURCE_DIR}/examples")
    add_dependencies(tovik_cpu_model_tests tovik)
    gtest_discover_tests(tovik_cpu_model_tests)
  endif()
endif()

add_test(NAME tovik_examples
  COMMAND ${CMAKE_SOURCE_DIR}/examples/run.sh $<TARGET_FILE:tovik>)
set_tests_properties(tovik_examples PROPERTIES
  ENVIRONMENT "TOVIK_EMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
  ${TOVIK_TEST_FIXTURE})

# The README's examples, run as its transcripts show them, by a native
# binary: the transcripts run it by name.
if(NOT CMAKE_CROSSCOMPILING)
  tovik_require_program(TOVIK_CRAM cram3 python3-cram)
  tovik_script_test(tovik_readme readme_test.sh ${TOVIK_CRAM}
    ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/examples
    $<TARGET_FILE:tovik> ${CMAKE_BINARY_DIR}/readme)
endif()

# The package installer waits for a busy package manager and fetches the
# lists again only where they are old, with apt stood in for.
if(CMAKE_HOST_SYSTEM_NAME STREQUAL Linux AND NOT CMAKE_CROSSCOMPILING)
  tovik_script_test(tovik_install_packages install_packages_test.sh
    ${CMAKE_SOURCE_DIR}/tools)
  # The mutation check's generator of slips, against its fixture.
  tovik_script_test(tovik_mutants mutants_test.sh ${CMAKE_SOURCE_DIR})
endif()

# Every place and code that a report can give is met by a whole-program
# test that spells the report out.
file(GLOB TOVIK_WHOLE_PROGRAM_TESTS ${CMAKE_SOURCE_DIR}/tests/*.cc)
tovik_script_test(tovik_reports_spelled reports_test.sh
  ${CMAKE_SOURCE_DIR}/src/base/places.h ${CMAKE_SOURCE_DIR}/src/base/codes.h
  ${TOVIK_WHOLE_PROGRAM_TESTS})

tovik_require_program(TOVIK_GROFF groff groff-base)
tovik_script_test(tovik_manual manual_test.sh
  ${TOVIK_GROFF} ${CMAKE_SOURCE_DIR}/doc/tovik.1
  ${CMAKE_SOURCE_DIR}/src/base/codes.h ${CMAKE_SOURCE_DIR}/src/base/places.h)

# The install holds what it should, and so does the package: on Linux the
# Debian package, which lintian must accept (cpack needs dpkg and file for
# it, and dpkg-shlibdeps for a dynamic build's dependencies), and on
# Windows the zip.
if(WIN32)
  set(TOVIK_CHECK_PACKAGE ZIP)
elseif(CMAKE_SYSTEM_NAME STREQUAL Linux)
  set(TOVIK_CHECK_PACKAGE DEB)
  tovik_require_program(TOVIK_DPKG dpkg dpkg)
  tovik_require_program(TOVIK_FILE file file)
  tovik_require_program(TOVIK_LINTIAN lintian lintian)
  if(NOT TOVIK_PROGRAM_STATIC)
    tovik_require_program(TOVIK_DPKG_SHLIBDEPS dpkg-shlibdeps dpkg-dev)
  endif()
else()
  set(TOVIK_CHECK_PACKAGE OFF)
endif()
tovik_script_test(tovik_install install_test.sh
  ${CMAKE_BINARY_DIR} ${TOVIK_PROGRAM_STATIC} ${TOVIK_CHECK_PACKAGE})
# The README's undo of an install removes just that, after a cpack too.
tovik_script_test(tovik_uninstall uninstall_test.sh
  ${CMAKE_BINARY_DIR} ${TOVIK_CHECK_PACKAGE})
# Both pack into the same staging folder of the build.
set_tests_properties(tovik_install tovik_uninstall PROPERTIES
  RESOURCE_LOCK packaging)

# The largest example is the largest input of the limits, as the timing
# tools' generator writes it from them; a native build checks it.
if(TARGET make_input AND NOT CMAKE_CROSSCOMPILING)
  add_dependencies(tovik_tests make_input)
  tovik_script_test(tovik_largest_example largest_example_test.sh
    $<TARGET_FILE:make_input> ${CMAKE_SOURCE_DIR}/examples/largest.in)
endif()

if(TOVIK_FUZZ)
  # Every seed, and every input that once broke the program, runs once, and
  # so does every example.
  file(GLOB TOVIK_SEEDS ${CMAKE_SOURCE_DIR}/fuzz/corpus/*
    ${CMAKE_SOURCE_DIR}/examples/*.in)
  add_test(NAME tovik_fuzz_seeds COMMAND tovik_fuzz ${TOVIK_SEEDS})
endif()

# A static Linux binary has no program interpreter; a Windows one needs no
# DLL but the system's own.
if(WIN32)
  tovik_script_test(tovik_is_static windows_dlls_test.sh
    ${CMAKE_OBJDUMP} $<TARGET_FILE:tovik>)
elseif(TOVIK_PROGRAM_STATIC)
  tovik_require_program(TOVIK_READELF readelf binutils)
  tovik_script_test(tovik_is_static static_test.sh
    ${TOVIK_READELF} $<TARGET_FILE:tovik>)
endif()

if(TOVIK_MUSL)
  tovik_script_test(tovik_data_fits_one_page data_pages_test.sh
    ${TOVIK_READELF} $<TARGET_FILE:tovik>)
endif()

# The musl binary on x86-64, which users get, keeps its speed and runs the
# products its processor allows, as callgrind counts its instructions.
if(TOVIK_MUSL AND CMAKE_SYSTEM_PROCESSOR MATCHES "${TOVIK_X86_64_PROCESSORS}"
   AND TARGET make_input AND NOT CMAKE_CROSSCOMPILING)
  tovik_require_program(TOVIK_VALGRIND valgrind valgrind)
  tovik_require_program(TOVIK_CALLGRIND_ANNOTATE callgrind_annotate valgrind)
  add_dependencies(tovik_tests make_input)
  # The program with its products held to the baseline, built as it is.
  add_executable(tovik_baseline tests/baseline_main.cc)
  tovik_program_code(tovik_baseline)
  target_link_libraries(tovik_baseline PRIVATE ${TOVIK_PROGRAM_CORE})
  tovik_build_like_the_program(tovik_baseline)
  set_property(TARGET tovik_baseline
    PROPERTY INTERPROCEDURAL_OPTIMIZATION_RELEASE ${TOVIK_IPO})
  add_dependencies(tovik_tests tovik_baseline)
  tovik_script_test(tovik_instructions instructions_test.sh
    ${TOVIK_VALGRIND} ${TOVIK_CALLGRIND_ANNOTATE} $<TARGET_FILE:tovik>
    $<TARGET_FILE:tovik_baseline>
    $<TARGET_FILE:make_input> ${CMAKE_SOURCE_DIR}/examples/largest.in
    ${CMAKE_SOURCE_DIR}/tests/instruction_budgets.txt
    ${CMAKE_SOURCE_DIR}/src/solver/product_versions.def
    "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}")
endif()

# The system calls of whole runs of the musl binary on x86-64, with every
# argument, as strace records them. Other native Linux builds on x86-64
# only define the test, unbuilt, so that the lint's compile commands hold
# it.
if(CMAKE_SYSTEM_NAME STREQUAL Linux AND NOT CMAKE_CROSSCOMPILING
   AND CMAKE_SYSTEM_PROCESSOR MATCHES "${TOVIK_X86_64_PROCESSORS}")
  add_executable(tovik_syscall_tests EXCLUDE_FROM_ALL tests/syscalls_test.cc)
  target_include_directories(tovik_syscall_tests PRIVATE src)
  target_link_libraries(tovik_syscall_tests PRIVATE GTest::gtest_main)
  if(TOVIK_MUSL)
    tovik_require_program(TOVIK_STRACE strace strace)
    set_target_properties(tovik_syscall_tests PROPERTIES
      EXCLUDE_FROM_ALL OFF)
    add_dependencies(tovik_syscall_tests tovik)
    gtest_discover_tests(tovik_syscall_tests)
  endif()
  target_compile_definitions(tovik_syscall_tests PRIVATE
    TOVIK_BINARY="$<TARGET_FILE:tovik>" TOVIK_STRACE="${TOVIK_STRACE}"
    TOVIK_EXAMPLES="${CMAKE_SOURCE_DIR}/examples")
endif()

# The musl binary on aarch64, which arm64 users get, keeps its speed, as
# qemu's log of the blocks it runs counts its instructions.
if(TOVIK_MUSL AND CMAKE_SYSTEM_PROCESSOR STREQUAL aarch64
   AND CMAKE_CROSSCOMPILING_EMULATOR AND TARGET make_input)
  add_dependencies(tovik_tests make_input)
  tovik_script_test(tovik_instructions qemu_instructions_test.sh
    ${CMAKE_CROSSCOMPILING_EMULATOR} ${CMAKE_SOURCE_DIR}/bench/qemu_count.sh
    $<TARGET_FILE:tovik> $<TARGET_FILE:make_input>
    ${CMAKE_SOURCE_DIR}/examples/largest.in
    ${CMAKE_SOURCE_DIR}/tests/instruction_budgets.txt
    "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}")
endif()

# Under valgrind a full-size run must not touch the heap. valgrind sees the
# allocator only in a dynamically linked binary, and sanitizer builds bring
# their own and the coverage run-time allocates, so only the plain dynamic
# builds are watched.
if(NOT TOVIK_PROGRAM_STATIC AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize|profile")
  tovik_require_program(TOVIK_VALGRIND valgrind valgrind)
  tovik_script_test(tovik_no_heap no_heap_test.sh
    ${TOVIK_VALGRIND} $<TARGET_FILE:tovik> ${CMAKE_SOURCE_DIR}/examples/largest.in)
endif()
