# Run by cpack once it has staged the files and before it packs them
# (CPACK_PRE_BUILD_SCRIPTS): gives every folder and the program 0755 and
# every other file 0644, so that a package carries the same modes whatever
# the builder's umask and the checkout's modes are.
set(staged "${CPACK_TEMPORARY_DIRECTORY}")
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${staged}/*")
set(mode_755 OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
set(mode_644 OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(CHMOD "${staged}" PERMISSIONS ${mode_755})
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" OR entry MATCHES "/bin/[^/]+$|\\.exe$")
    file(CHMOD "${entry}" PERMISSIONS ${mode_755})
  else()
    file(CHMOD "${entry}" PERMISSIONS ${mode_644})
  endif()
endforeach()
