# Run by cpack after each generator (CPACK_POST_BUILD_SCRIPTS). The DEB generator's -dbgsym package lists its file
# in md5sums by its path in the build folder and has no documentation; this rebuilds it as Debian's own are made:
# md5sums by paths in the package, usr/share/doc/<name>-dbgsym a link to the program's folder, every time the
# release's (SOURCE_DATE_EPOCH, which packaging/CPackOptions.cmake sets).
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "/(([^/_]+)-dbgsym)_[^/]*\\.ddeb$")
    continue()
  endif()
  set(name ${CMAKE_MATCH_1})
  set(program ${CMAKE_MATCH_2})
  set(tree "${CPACK_TOPLEVEL_DIRECTORY}/${name}-rebuilt")
  file(REMOVE_RECURSE "${tree}")
  execute_process(COMMAND dpkg-deb --raw-extract "${package}" "${tree}" COMMAND_ERROR_IS_FATAL ANY)

  file(MAKE_DIRECTORY "${tree}/usr/share/doc")
  file(CREATE_LINK ${program} "${tree}/usr/share/doc/${name}" SYMBOLIC)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${tree}" "${tree}/usr/*")
  list(SORT files)
  set(sums "")
  foreach(file IN LISTS files)
    if(NOT IS_SYMLINK "${tree}/${file}")
      file(MD5 "${tree}/${file}" sum)
      string(APPEND sums "${sum}  ${file}\n")
    endif()
  endforeach()
  file(WRITE "${tree}/DEBIAN/md5sums" "${sums}")

  execute_process(COMMAND find "${tree}" -type d -exec chmod 0755 {} +  # whatever the umask
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND find "${tree}" -exec touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND dpkg-deb --root-owner-group -Zgzip --build "${tree}" "${package}"
                  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${tree}")
endforeach()
