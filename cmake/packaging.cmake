# What `cmake --install` installs and what cpack packs: on Linux the binary,
# the manual page, the copyright, the changelog and the examples, as a
# Debian package; on Windows tovik.exe in a zip beside a README, the
# licence and the manual as DOS text, and an example tovik.in.

set(CPACK_PACKAGE_NAME tovik)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
# `cmake --install` strips the binary, as the packages have it, whether or
# not it is asked to.
install(CODE "set(CMAKE_INSTALL_DO_STRIP TRUE)")

# The examples, as the README shows them.
file(GLOB TOVIK_EXAMPLES ${CMAKE_SOURCE_DIR}/examples/*.in
  ${CMAKE_SOURCE_DIR}/examples/*.expected)

if(WIN32)
  # The Windows zip is made for a Windows user: tovik.exe beside a README
  # of its own, the licence and the manual as CR LF text, and an example
  # tovik.in, the dice, to run it on at once.
  find_program(TOVIK_GROFF groff)
  if(NOT TOVIK_GROFF)
    message(FATAL_ERROR "The Windows zip's manual is made by groff, from "
      "Debian's groff-base package, and it is missing: "
      "tools/install_packages.sh program installs it.")
  endif()
  # Each text of the zip is made DOS text by cmake/dos_text.cmake; the
  # manual is set as plain text first.
  function(tovik_dos_text source output)
    add_custom_command(OUTPUT ${output}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${source} -DOUTPUT=${output}
              -P ${CMAKE_SOURCE_DIR}/cmake/dos_text.cmake
      DEPENDS ${source} ${CMAKE_SOURCE_DIR}/cmake/dos_text.cmake VERBATIM)
  endfunction()
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/tovik.plain.txt
    COMMAND ${TOVIK_GROFF} -man -Tascii -P-cbou ${CMAKE_SOURCE_DIR}/doc/tovik.1
            > ${CMAKE_BINARY_DIR}/tovik.plain.txt
    DEPENDS ${CMAKE_SOURCE_DIR}/doc/tovik.1 VERBATIM)
  tovik_dos_text(${CMAKE_BINARY_DIR}/tovik.plain.txt
    ${CMAKE_BINARY_DIR}/tovik.txt)
  tovik_dos_text(${CMAKE_SOURCE_DIR}/doc/README-windows.txt
    ${CMAKE_BINARY_DIR}/README.txt)
  tovik_dos_text(${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_BINARY_DIR}/LICENSE.txt)
  add_custom_target(tovik_docs ALL DEPENDS ${CMAKE_BINARY_DIR}/tovik.txt
    ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt)
  install(TARGETS tovik RUNTIME DESTINATION .)
  install(FILES ${CMAKE_BINARY_DIR}/README.txt ${CMAKE_BINARY_DIR}/LICENSE.txt
    ${CMAKE_BINARY_DIR}/tovik.txt DESTINATION .)
  install(FILES ${CMAKE_SOURCE_DIR}/examples/dice.in DESTINATION .
    RENAME tovik.in)
else()
  include(GNUInstallDirs)
  install(TARGETS tovik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

  # The manual page and the changelog are installed compressed, as Debian
  # wants them; -n keeps the name and time out, so a build gives the same
  # bytes every time.
  function(tovik_gzip source output)
    add_custom_command(OUTPUT ${output}
      COMMAND gzip -9nc ${source} > ${output}
      DEPENDS ${source} VERBATIM)
  endfunction()
  tovik_gzip(${CMAKE_SOURCE_DIR}/doc/tovik.1 ${CMAKE_BINARY_DIR}/tovik.1.gz)
  tovik_gzip(${CMAKE_SOURCE_DIR}/packaging/changelog
    ${CMAKE_BINARY_DIR}/changelog.gz)
  add_custom_target(tovik_docs ALL
    DEPENDS ${CMAKE_BINARY_DIR}/tovik.1.gz ${CMAKE_BINARY_DIR}/changelog.gz)
  install(FILES ${CMAKE_BINARY_DIR}/tovik.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES packaging/copyright ${CMAKE_BINARY_DIR}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${TOVIK_EXAMPLES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

  # cpack -G DEB packs the same files, and the package's lintian overrides.
  set(TOVIK_PACKAGE_CONTACT "The tovik developers <tovik@tovik.invalid>"
    CACHE STRING "The maintainer named in the Debian package")
  set(CPACK_PACKAGE_CONTACT "${TOVIK_PACKAGE_CONTACT}")
  string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
    "tovik reads a pick count, a target sum and a list of item values from"
    "the DOS text file tovik.in in the current directory, counts the ordered"
    "ways to make that many picks whose values add up to the target, modulo"
    "2^32, and writes the count as one CR LF line to tovik.out. A large"
    "target is mirrored to a smaller one first. Every failure ends in a"
    "one-line report on standard output and its code as the exit status.")
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  # A cross build's toolchain file names its Debian architecture.
  if(TOVIK_DEBIAN_ARCHITECTURE)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${TOVIK_DEBIAN_ARCHITECTURE})
  endif()
  # A static build needs no shared libraries, and says to lintian that it is
  # static on purpose; a dynamic one gets its dependencies from dpkg-shlibdeps.
  if(TOVIK_PROGRAM_STATIC)
    set(CPACK_INSTALLED_DIRECTORIES
      "${CMAKE_SOURCE_DIR}/packaging/share;usr/share")
  else()
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
endif()
set(CPACK_STRIP_FILES ON)
# A package is the same to the byte whoever builds it, under any umask and
# from a checkout of any modes: cpack gives the staged files fixed modes
# before it packs (cmake/package_modes.cmake), and Debian's
# strip-nondeterminism takes out what packing leaves of the builder
# (cmake/strip_package.cmake), which fails there when it is missing.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/package_modes.cmake)
find_program(CPACK_TOVIK_STRIP_NONDETERMINISM strip-nondeterminism)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/strip_package.cmake)

# A package built twice, in two folders at two times, is the same to the
# byte: its files carry the time of SOURCE_DATE_EPOCH, taken from the last
# commit when the environment does not set it. cpack reads this file as it
# packs.
set(TOVIK_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(TOVIK_SOURCE_DATE_EPOCH STREQUAL "")
  execute_process(COMMAND git log -1 --format=%ct
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE TOVIK_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
endif()
configure_file(${CMAKE_SOURCE_DIR}/cmake/cpack_options.cmake.in
  ${CMAKE_BINARY_DIR}/cpack_options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/cpack_options.cmake)
include(CPack)
