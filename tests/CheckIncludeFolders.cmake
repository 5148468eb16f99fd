# Fails when a source includes one of the tree's headers by its name alone: every quoted include
# names its folder from the top of the tree ("storage/SafeFile.h"), so a reader sees where it is
# and two headers of one name cannot be mixed up. The generated config-korvu.h has no folder.
# Run as: cmake -DSOURCE_DIR=... -DBINARY_DIR=... -P CheckIncludeFolders.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
# Build folders (this one, build*/, a package build's obj-*/) and hidden ones hold no sources.
file(RELATIVE_PATH binary ${SOURCE_DIR} ${BINARY_DIR})
list(FILTER sources EXCLUDE REGEX "^(build[^/]*|obj-[^/]*|debian|\\.[^/]*)/")
if(NOT binary MATCHES "^\\.\\.")
  list(FILTER sources EXCLUDE REGEX "^${binary}/")
endif()

set(faults)
foreach(source IN LISTS sources)
  file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" name "${line}")
    if(NOT name STREQUAL "config-korvu.h")
      list(APPEND faults "${source}: #include \"${name}\" names no folder")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Quoted includes name their folder from the top of the tree:\n${text}")
endif()
