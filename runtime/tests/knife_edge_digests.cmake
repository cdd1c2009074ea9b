# The digests of kvl's images of a library, written or checked.
#   cmake -DDIGESTS=library_digests -DLIBRARY=L.kvl -DOUTPUT=L.sha256 -P knife_edge_digests.cmake
# writes them (through a temporary file, renamed over OUTPUT);
#   cmake -DDIGESTS=library_digests -DKVL=kvl -DLIBRARY=L.kvl -DEXPECTED=L.sha256 -DWORK=DIR
#         -P knife_edge_digests.cmake
# fails unless the engine gives every recorded digest and `kvl render --raw` the bytes of "all".
execute_process(COMMAND ${DIGESTS} ${LIBRARY} OUTPUT_VARIABLE digests RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "library_digests ${LIBRARY} failed: ${result}")
endif()
if(DEFINED OUTPUT)
  file(WRITE ${OUTPUT}.tmp "${digests}")
  file(RENAME ${OUTPUT}.tmp ${OUTPUT})
  return()
endif()

file(READ ${EXPECTED} expected)
if(NOT digests STREQUAL expected)
  string(REPLACE "\n" ";" got_lines "${digests}")
  string(REPLACE "\n" ";" expected_lines "${expected}")
  foreach(line IN LISTS got_lines)
    list(FIND expected_lines "${line}" at)
    if(at EQUAL -1 AND NOT line STREQUAL "")
      message(STATUS "kvl now gives: ${line}")
    endif()
  endforeach()
  message(FATAL_ERROR "kvl's images of ${LIBRARY} are not those of ${EXPECTED}")
endif()

file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${KVL} render ${LIBRARY} --raw -o ${WORK}/all.raw --force
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "kvl render failed: ${result}")
endif()
file(SHA256 ${WORK}/all.raw rendered)
string(REGEX MATCH "([0-9a-f]+)  all" all "${expected}")
if(NOT rendered STREQUAL CMAKE_MATCH_1)
  message(FATAL_ERROR "kvl render --raw of ${LIBRARY} gives ${rendered}, not ${CMAKE_MATCH_1}")
endif()
file(REMOVE ${WORK}/all.raw)
