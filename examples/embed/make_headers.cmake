# Makes the example's two headers from the library with the kvl command:
#   cmake -DKVL=... -DLIBRARY=... -DOUT=... -P make_headers.cmake
foreach(made tex_lib kvl_config)
  set(args code ${LIBRARY})
  if(made STREQUAL kvl_config)
    list(APPEND args --runtime-config)
  endif()
  execute_process(COMMAND ${KVL} ${args} OUTPUT_FILE ${OUT}/${made}.h.part
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(REMOVE ${OUT}/${made}.h.part)
    message(FATAL_ERROR "kvl ${args} failed: ${result}")
  endif()
  file(RENAME ${OUT}/${made}.h.part ${OUT}/${made}.h)
endforeach()
