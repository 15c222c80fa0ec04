# Runs a driver command with two bad entries in the system's texture
# folder: a link to a picture that is not there and a file that is no
# picture. They are taken away again whatever the run's outcome.
#   cmake -DFOLDER=<textures folder> -DCOMMAND=<list> -P SkippedPictures.cmake
file(CREATE_LINK Gone_T.png ${FOLDER}/Missing_T.png SYMBOLIC)
file(WRITE ${FOLDER}/Broken_T.png "no picture")
execute_process(COMMAND ${COMMAND} RESULT_VARIABLE _result)
file(REMOVE ${FOLDER}/Missing_T.png ${FOLDER}/Broken_T.png)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "the driver ended with ${_result}")
endif()
