# Helpers shared by every folder of the tree.

function(bravel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# bravel_library(<name> [DEPS lib...])
# One static, position-independent library per folder, made of the folder's
# *.cpp files; tests/*Test.cpp become <name>_tests, run by ctest.
function(bravel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SYSTEM_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    # A folder whose code is still all in headers.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_SYSTEM_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${_sources})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_DEPS})
  bravel_warnings(${name})
  if(BRAVEL_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    bravel_tests(${name}_tests DEPS ${name} ${ARG_TEST_DEPS})
  endif()
endfunction()

# bravel_tests(<target> DEPS lib...): the folder's tests/*Test.cpp in one
# GoogleTest program. Fixtures are found through BRAVEL_TEST_DATA.
function(bravel_tests target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT _tests)
    return()
  endif()
  add_executable(${target} ${_tests})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${target} PRIVATE
    BRAVEL_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data"
    BRAVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    BRAVEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
  bravel_warnings(${target})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
