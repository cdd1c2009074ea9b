# cmake -DFOLDER=<engine/reference> -P check_includes.cmake
# Fails when a source of the plain engine includes a project header other than the records
# (layer, texture, the lists of kinds and fields), the text rasteriser or its own files: the
# plain engine is the fast engine's oracle, and code shared with the fast engine could not catch
# that code's faults. Standard headers (and the test framework's, in tests) come in <...>.
cmake_minimum_required(VERSION 3.25)
set(KVL_ALLOWED_INCLUDES
    "engine/layer.h" "engine/texture.h" "engine/kind_list.h" "engine/layer_fields.h"
    "engine/text/render_text.h")

file(GLOB sources ${FOLDER}/*.cpp ${FOLDER}/*.h)
if(NOT sources)
  message(FATAL_ERROR "no sources in ${FOLDER}")
endif()
set(wrong "")
foreach(source IN LISTS sources)
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<[^>]+>")
      continue()
    endif()
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      string(APPEND wrong "\n  ${source}: ${line} (a computed include)")
      continue()
    endif()
    set(header ${CMAKE_MATCH_1})
    if(header MATCHES "^engine/reference/[^/]+$" OR header IN_LIST KVL_ALLOWED_INCLUDES)
      continue()
    endif()
    string(APPEND wrong "\n  ${source}: ${header}")
  endforeach()
endforeach()
if(wrong)
  message(FATAL_ERROR "the plain engine includes headers of the fast engine:${wrong}")
endif()
list(LENGTH sources count)
message(STATUS "${count} sources of the plain engine include only the records and their own")
