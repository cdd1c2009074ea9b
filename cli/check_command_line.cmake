# The kvl program itself, as a shell runs it: writes to a full standard output fail, and a
# text layer whose typeface has no font is named on standard error once.
# Arguments: -DKVL=<program> -DEXAMPLES=<examples folder> -DWORK=<scratch folder>
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(expect_failed_output)
  execute_process(COMMAND ${KVL} ${ARGN} OUTPUT_FILE /dev/full RESULT_VARIABLE result
                  ERROR_VARIABLE err)
  if(NOT result EQUAL 1 OR NOT err STREQUAL "kvl: standard output: Could not write.\n")
    message(FATAL_ERROR "kvl ${ARGN} > /dev/full: exit ${result}, stderr: ${err}")
  endif()
endfunction()

if(EXISTS /dev/full)
  expect_failed_output(info ${EXAMPLES}/examples.kvl)
  expect_failed_output(--help)
  expect_failed_output(text ${EXAMPLES}/stone.kvt)
  expect_failed_output(render ${EXAMPLES}/plasma.kvt -o - --raw)
else()
  message(STATUS "no /dev/full here: the full standard output is not tried")
endif()

# A fontconfig that knows no fonts at all.
file(WRITE ${WORK}/fonts.conf
     "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
     "<cachedir>${WORK}/font-cache</cachedir>\n</fontconfig>\n")
foreach(command render info)
  if(command STREQUAL render)
    set(args render ${EXAMPLES}/examples.kvl -o ${WORK}/pictures)
  else()
    set(args info ${EXAMPLES}/examples.kvl)
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E env FONTCONFIG_FILE=${WORK}/fonts.conf
                          ${KVL} ${args}
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE err)
  set(expected "kvl: ${EXAMPLES}/examples.kvl: no font found for the typeface \"Verdana\"; its text layers render black\n")
  if(NOT result EQUAL 0 OR NOT err STREQUAL expected)
    message(FATAL_ERROR "kvl ${command} without fonts: exit ${result}, stderr:\n${err}")
  endif()
endforeach()
if(NOT EXISTS ${WORK}/pictures/texture-009.png)
  message(FATAL_ERROR "kvl render without fonts wrote no pictures")
endif()
message(STATUS "the kvl program passed")
