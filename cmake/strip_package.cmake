# Run by cpack once it has packed (CPACK_POST_BUILD_SCRIPTS): Debian's
# strip-nondeterminism takes out of a package what the builder leaves in
# it, so that the package is the same whoever builds it. A zip records the
# packer's user and group and its files' times; a Debian package's outer ar
# records each member with the mode that the builder's umask gave it.
include(${CMAKE_CURRENT_LIST_DIR}/missing.cmake)
# It makes the packages the same for every builder.
if(NOT CPACK_TOVIK_STRIP_NONDETERMINISM)
  tovik_missing("Packing needs" strip-nondeterminism strip-nondeterminism program)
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
