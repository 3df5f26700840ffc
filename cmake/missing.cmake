# The one shape of the message that stops a configure step, or cpack, when
# a program, a library or sources that a Debian package brings are missing.

# Stops with "WHO_NEEDS WHAT, from Debian's PACKAGE package, and it is
# missing: tools/install_packages.sh [GROUP] installs it", and the NOTE in
# brackets when one is given, as in
#   tovik_missing("The tests need" libfuse3 libfuse3-dev "" ${TOVIK_TESTS_OFF})
function(tovik_missing who_needs what package group)
  set(command tools/install_packages.sh)
  if(group)
    string(APPEND command " ${group}")
  endif()
  set(text "${who_needs} ${what}, from Debian's ${package} package, and it")
  string(APPEND text " is missing: ${command} installs it")
  if(ARGN)
    string(APPEND text " (${ARGN})")
  endif()
  message(FATAL_ERROR "${text}.")
endfunction()

# The way around a missing test tool.
set(TOVIK_TESTS_OFF "or configure with -DBUILD_TESTING=OFF")
