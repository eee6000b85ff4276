# Run by cpack after each generator (CPACK_POST_BUILD_SCRIPTS): rebuilds every .deb and .ddeb with dpkg-deb, so
# that the modes in them are fixed (CPack takes its archive members' and the debug file's from the umask), every
# time is the release's (SOURCE_DATE_EPOCH, which packaging/CPackOptions.cmake sets), and the -dbgsym package is
# as Debian's own: md5sums by paths in the package (CPack writes its build folder's), usr/share/doc/<name>-dbgsym
# a link to the program's folder.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "/([^/_]+)_[^/]*\\.d?deb$")
    continue()
  endif()
  set(name ${CMAKE_MATCH_1})
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/${name}-rebuilt")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)

  if(name MATCHES "^(.+)-dbgsym$")
    file(MAKE_DIRECTORY "${tree}/usr/share/doc")
    file(CREATE_LINK ${CMAKE_MATCH_1} "${tree}/usr/share/doc/${name}" SYMBOLIC)
    file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/usr/*")
    list(SORT files)
    set(sums "")
    foreach(file IN LISTS files)
      if(NOT IS_SYMLINK "${tree}/${file}")
        file(MD5 "${tree}/${file}" sum)
        string(APPEND sums "${sum}  ${file}\n")
        file(CHMOD "${tree}/${file}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
      endif()
    endforeach()
    file(WRITE "${tree}/DEBIAN/md5sums" "${sums}")
  endif()

  execute_process(COMMAND find "${tree}" -type d -exec chmod 0755 {} +  # whatever the umask
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND find "${tree}" -exec touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip --build "${tree}" "${package}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
