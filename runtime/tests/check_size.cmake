# Fails when a build that runtime/measure-size prints with a budget, "| NAME (budget N) | BYTES |",
# takes more than N bytes, or when it prints fewer than the two budgeted builds (every operator,
# the base operators):
#   cmake -DMEASURE=runtime/measure-size [-DCEILING=N] -P runtime/tests/check_size.cmake
# With -DREADME=README.md, also when the README's size table is not the table measure-size
# prints for -DLIBRARY (its last argument), with -DKVL the kvl command that reads the library.
if(DEFINED LIBRARY)
  set(ENV{KVL} "${KVL}")
  execute_process(COMMAND ${MEASURE} ${LIBRARY} OUTPUT_VARIABLE table RESULT_VARIABLE result)
else()
  execute_process(COMMAND ${MEASURE} OUTPUT_VARIABLE table RESULT_VARIABLE result)
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "measure-size failed: ${result}")
endif()
message(STATUS "${table}")
string(REGEX MATCHALL "\\| [^|\n]+ \\(budget [0-9]+\\) \\| [0-9]+ \\|" rows "${table}")
list(LENGTH rows count)
if(count LESS 2)
  message(FATAL_ERROR "measure-size printed no budgeted sizes")
endif()
foreach(row IN LISTS rows)
  string(REGEX REPLACE "^\\| ([^|]+) \\(budget ([0-9]+)\\) \\| ([0-9]+) \\|$" "\\1;\\2;\\3" fields
                       "${row}")
  list(GET fields 0 build)
  list(GET fields 1 budget)
  list(GET fields 2 bytes)
  # The operators of version 16 do not fit the every-operator budget yet. With -DCEILING that
  # build is held at the ceiling instead, so that it grows no further while they are made
  # smaller; measure-size still prints the budget and its headroom, negative until they fit.
  if(bytes GREATER budget AND DEFINED CEILING AND build STREQUAL "every operator")
    if(bytes GREATER CEILING)
      message(FATAL_ERROR "${build}: ${bytes} bytes, more than the ceiling of ${CEILING}")
    endif()
    message(WARNING "${build}: ${bytes} bytes, ${budget} the budget, ${CEILING} the ceiling")
  elseif(bytes GREATER budget)
    message(FATAL_ERROR "${build}: ${bytes} bytes, more than ${budget}")
  endif()
endforeach()

if(DEFINED README)
  # The README's table is the block of lines that begins with the same header line.
  file(READ ${README} readme)
  string(REGEX MATCH "\\| build \\| bytes \\|\n\\|---\\|---:\\|\n(\\|[^\n]*\\|\n)*" shown "${readme}")
  if(NOT shown STREQUAL table)
    message(FATAL_ERROR "The size table of ${README} is not the one measure-size prints now; "
                        "put this one in its place:\n${table}")
  endif()
endif()
