# The windows build's tests run under wine, through the wine.sh written
# here, in a wine prefix of the build's own. One wineserver, persistent and
# with its output detached, serves the whole test run: the fixture starts it
# (making the prefix first, if need be) and stops it at the end, so that no
# test pays wine's start-up and ctest never waits on a pipe that a
# wineserver holds open (tests/wine_start.sh). The end-to-end tests run
# tovik.exe from the build machine, built by tests/host.
tovik_require_program(TOVIK_WINE wine wine)
tovik_require_program(TOVIK_WINESERVER wineserver wine)
tovik_require_program(TOVIK_SCRIPT script bsdutils)
set(TOVIK_WINEPREFIX ${CMAKE_BINARY_DIR}/wine)
configure_file(${CMAKE_SOURCE_DIR}/cmake/wine.sh.in ${CMAKE_BINARY_DIR}/wine.sh
  @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
  GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

add_test(NAME tovik_wine_start
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/wine_start.sh
          ${CMAKE_BINARY_DIR}/wine.sh ${TOVIK_WINEPREFIX} ${TOVIK_WINESERVER})
add_test(NAME tovik_wine_stop
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/wine_stop.sh ${TOVIK_WINEPREFIX}
          ${TOVIK_WINESERVER})
set_tests_properties(tovik_wine_start PROPERTIES FIXTURES_SETUP wine
  TIMEOUT 120)
set_tests_properties(tovik_wine_stop PROPERTIES FIXTURES_CLEANUP wine)

# Listing a binary's tests at build time may have to make the prefix first.
set(TOVIK_DISCOVERY_TIMEOUT 120)
set(TOVIK_TEST_FIXTURE FIXTURES_REQUIRED wine)

include(ExternalProject)
ExternalProject_Add(tovik_host_runs
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/host
  BINARY_DIR ${CMAKE_BINARY_DIR}/host
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DTOVIK_WERROR=${TOVIK_WERROR}
             -DTOVIK_BINARY=$<TARGET_FILE:tovik>
             -DTOVIK_FAULT_RUNS=$<TARGET_FILE:tovik_fault_runs>
             -DTOVIK_EMULATOR=${CMAKE_BINARY_DIR}/wine.sh
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON)
add_test(NAME tovik_host_runs COMMAND ${CMAKE_BINARY_DIR}/host/tovik_host_runs)
set_tests_properties(tovik_host_runs PROPERTIES TIMEOUT 300
  FIXTURES_REQUIRED wine)

# The Windows README's examples, run by wine's Command Prompt.
add_test(NAME tovik_windows_readme
  COMMAND sh ${CMAKE_SOURCE_DIR}/tests/windows_readme_test.sh
          ${CMAKE_BINARY_DIR}/wine.sh ${CMAKE_SOURCE_DIR}/doc/README-windows.txt
          $<TARGET_FILE:tovik> ${CMAKE_SOURCE_DIR}/examples/dice.in
          ${CMAKE_BINARY_DIR}/windows_readme)
set_tests_properties(tovik_windows_readme PROPERTIES FIXTURES_REQUIRED wine)
