# The README's program without OpenGL, exactly as the README gives it: its C text (the block
# that starts "/* ppm.c") and the shell lines after it, run on a library of the examples that
# hold no text layer (the program sets no text hook), with the README's paths put in place.
# Each picture it writes must be the texture's image of `kvl render --raw`.
#   cmake -DREADME=... -DKVL=... -DCC=... -DRUNTIME=<folder of kvl_runtime.h>
#         -DCOMPARE=<compare_ppm> -DEXAMPLES=<examples folder> -DWORK=... -P check_readme_program.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/run_checked.cmake)
set(run_folder ${WORK})

file(READ ${README} readme)
string(FIND "${readme}" "```c\n/* ppm.c" start)
if(start LESS 0)
  message(FATAL_ERROR "the README has no program that starts \"/* ppm.c\"")
endif()
math(EXPR start "${start} + 5")
string(SUBSTRING "${readme}" ${start} -1 rest)
string(FIND "${rest}" "\n```\n" end)
string(SUBSTRING "${rest}" 0 ${end} program)
file(WRITE ${WORK}/ppm.c "${program}\n")
string(SUBSTRING "${rest}" ${end} -1 rest)
string(FIND "${rest}" "```sh\n" start)
math(EXPR start "${start} + 6")
string(SUBSTRING "${rest}" ${start} -1 rest)
string(FIND "${rest}" "\n```" end)
string(SUBSTRING "${rest}" 0 ${end} commands)

# The library: every example without a text layer.
file(GLOB descriptions ${EXAMPLES}/*.kvt)
set(kept "")
foreach(description IN LISTS descriptions)
  run(${KVL} info ${description})
  if(NOT out MATCHES "layer [0-9]+: Text")
    list(APPEND kept ${description})
  endif()
endforeach()
list(LENGTH kept count)
if(count LESS 5)
  message(FATAL_ERROR "only ${count} examples without text: ${kept}")
endif()
run(${KVL} pack ${WORK}/library.kvl ${kept})

string(REPLACE "\n" ";" lines "${commands}")
foreach(line IN LISTS lines)
  string(REPLACE "LIBRARY.kvl" "${WORK}/library.kvl" line "${line}")
  string(REPLACE "~/kvl/runtime" "${RUNTIME}" line "${line}")
  string(REGEX REPLACE "^kvl " "${KVL} " line "${line}")
  string(REGEX REPLACE "^cc " "${CC} " line "${line}")
  run(sh -c "${line}")
endforeach()

run(${KVL} render ${WORK}/library.kvl -o ${WORK}/engine.raw --raw)
file(GLOB pictures ${WORK}/texture-*.ppm)
list(SORT pictures)
run(${COMPARE} ${WORK}/library.kvl ${WORK}/engine.raw ${pictures})
message(STATUS "the README's program regenerates ${count} textures exactly")
