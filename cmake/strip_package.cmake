# Run by cpack once it has packed (CPACK_POST_BUILD_SCRIPTS): Debian's
# strip-nondeterminism takes out of a package what the builder leaves in
# it, so that the package is the same whoever builds it. A zip records the
# packer's user and group and its files' times; a Debian package's outer ar
# records each member with the mode that the builder's umask gave it.
if(NOT CPACK_TOVIK_STRIP_NONDETERMINISM)
  message(FATAL_ERROR "The packages are made the same for every builder by "
    "strip-nondeterminism, from Debian's strip-nondeterminism package, and "
    "it is missing: tools/install_packages.sh program installs it.")
endif()
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(package MATCHES "\\.zip$")
    set(normalizer zip)
  else()
    set(normalizer ar)
  endif()
  execute_process(COMMAND ${CPACK_TOVIK_STRIP_NONDETERMINISM}
    --normalizers +${normalizer} --type ${normalizer}
    --timestamp $ENV{SOURCE_DATE_EPOCH} ${package}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip-nondeterminism failed on ${package}")
  endif()
endforeach()
