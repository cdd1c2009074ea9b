# The threaded example's images of LIBRARY, on 1 thread and on 4, are the bytes of
# `kvl render --raw`.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${KVL} render ${LIBRARY} --raw -o ${WORK}/kvl.raw RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "kvl render failed: ${result}")
endif()
foreach(threads 1 4)
  execute_process(COMMAND ${THREADS} ${LIBRARY} ${threads} ${WORK}/threads-${threads}.raw
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "threads ${threads} failed: ${result}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/kvl.raw
                          ${WORK}/threads-${threads}.raw RESULT_VARIABLE different)
  if(different)
    message(FATAL_ERROR "on ${threads} threads the images differ from kvl render --raw")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
