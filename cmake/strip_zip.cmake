# Run by cpack once it has packed the Windows zip (CPACK_POST_BUILD_SCRIPTS):
# strip-nondeterminism takes out of it the packer's user and group, and
# sets every time in it to SOURCE_DATE_EPOCH, which cpack_options.cmake has
# set by then.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  execute_process(COMMAND ${CPACK_TOVIK_STRIP_NONDETERMINISM} --type zip
    --timestamp $ENV{SOURCE_DATE_EPOCH} ${package}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip-nondeterminism failed on ${package}")
  endif()
endforeach()
