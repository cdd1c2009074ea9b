# run(COMMAND...) for the check scripts run with cmake -P: runs the command in ${run_folder}
# (the current folder when unset), stops the script with the command's output when it fails,
# and leaves its standard output in `out`.
function(run)
  set(folder)
  if(DEFINED run_folder)
    set(folder WORKING_DIRECTORY ${run_folder})
  endif()
  execute_process(COMMAND ${ARGN} ${folder} RESULT_VARIABLE result OUTPUT_VARIABLE out
                  ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}):\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()
