# Writes OUTPUT, a header with the version line: VERSION, plus the git commit when SOURCE_DIR is a git checkout
# ("-dirty" when files differ from it). Run at every build; rewrites OUTPUT only when the line changed.
set(line "${VERSION}")
find_package(Git QUIET)
if(GIT_FOUND AND EXISTS "${SOURCE_DIR}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" describe --always --dirty --abbrev=12 --exclude=*
                  WORKING_DIRECTORY "${SOURCE_DIR}" OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed AND commit)
    set(line "${VERSION} (git ${commit})")
  endif()
endif()
set(content "#pragma once\n\n// Written by the build (cmake/WriteVersion.cmake).\nconstexpr const char *kZorvVersion = \"${line}\";\n")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL content)
  file(WRITE "${OUTPUT}" "${content}")
endif()
