# The test listing carries no bytes of a parameter's memory (a TEST_P whose parameter type has
# no PrintTo is listed as "GetParam() = 16-byte object <94-66 ...>", which changes from build to
# build): every parameter type prints itself by name.
# Arguments: -DCTEST=<ctest> -DBUILD=<build folder>
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CTEST} -N --test-dir ${BUILD} RESULT_VARIABLE result
                OUTPUT_VARIABLE listing ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ctest -N: exit ${result}, ${err}")
endif()
string(REGEX MATCHALL "[^\n]*-byte object <[^\n]*" unstable "${listing}")
if(unstable)
  list(JOIN unstable "\n" lines)
  message(FATAL_ERROR "tests listed with bytes of their parameter (give its type a PrintTo):\n${lines}")
endif()
