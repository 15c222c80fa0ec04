# Runs TOOL with ARGS (separated by "|") in FOLDER; fails unless the exit code is
# EXPECTED_CODE and, when EXPECTED names a file, stdout equals its text.
string(REPLACE "|" ";" ARGS "${ARGS}")
execute_process(COMMAND ${TOOL} ${ARGS} WORKING_DIRECTORY ${FOLDER}
  RESULT_VARIABLE code OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT code EQUAL EXPECTED_CODE)
  message(FATAL_ERROR "exit code ${code}, expected ${EXPECTED_CODE}")
endif()
if(EXPECTED)
  file(READ ${EXPECTED} want)
  if(NOT output STREQUAL want)
    message(FATAL_ERROR "output differs from ${EXPECTED}:\n${want}")
  endif()
endif()
