# Two shell driver runs of one script wrote the same files: each of FILES
# (relative to the run's home) in SHIPPED equals the one in BUILT.
foreach(_file IN LISTS FILES)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${SHIPPED}/${_file}" "${BUILT}/${_file}"
                  RESULT_VARIABLE _differs)
  if(_differs)
    message(FATAL_ERROR "${_file} differs between ${SHIPPED} and ${BUILT}")
  endif()
  message(STATUS "${_file}: same")
endforeach()
