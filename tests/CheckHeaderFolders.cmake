# Fails when a header's name is shared by two folders (in any letter case, as Windows sees it) and
# a source includes it by its name alone: which of the two it gets would hang on the order of the
# include paths. Such a header is included with its folder, e.g. "storage/ProgramFiles.h".
# Run as: cmake -DSOURCE_DIR=... -DBINARY_DIR=... -P CheckHeaderFolders.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
# Build folders (this one, build*/, a package build's obj-*/) and hidden ones hold no sources.
file(RELATIVE_PATH binary ${SOURCE_DIR} ${BINARY_DIR})
list(FILTER sources EXCLUDE REGEX "^(build[^/]*|obj-[^/]*|\\.[^/]*)/")
if(NOT binary MATCHES "^\\.\\.")
  list(FILTER sources EXCLUDE REGEX "^${binary}/")
endif()

set(headers ${sources})
list(FILTER headers INCLUDE REGEX "\\.h$")
set(shared)
foreach(header IN LISTS headers)
  get_filename_component(name ${header} NAME)
  string(TOLOWER ${name} key)
  if(DEFINED seen_${key})
    list(APPEND shared ${key})
  endif()
  set(seen_${key} ${header})
endforeach()
list(REMOVE_DUPLICATES shared)

set(faults)
if(shared)
  foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"/]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" name "${line}")
      string(TOLOWER ${name} key)
      if(key IN_LIST shared)
        list(APPEND faults "${source}: #include \"${name}\" names no folder")
      endif()
    endforeach()
  endforeach()
endif()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Headers whose name two folders share are included with their folder:\n"
                      "${text}")
endif()
