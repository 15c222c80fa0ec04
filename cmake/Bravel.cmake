# Helpers shared by every folder of the tree.

# The linker: lld when installed (Debian's lld); it links the test programs
# (large, with debug information) in a fifth of the CPU time of the default
# linker. BRAVEL_LINKER names another ("mold", "gold", "bfd"); "default"
# keeps the compiler's own.
set(BRAVEL_LINKER "" CACHE STRING "Linker for -fuse-ld (lld, mold, gold, bfd, default); empty: lld when installed")
set(_linker ${BRAVEL_LINKER})
if(NOT _linker)
  find_program(BRAVEL_LLD NAMES ld.lld)
  if(BRAVEL_LLD)
    set(_linker lld)
  endif()
endif()
if(_linker AND NOT _linker STREQUAL "default")
  add_link_options(-fuse-ld=${_linker})
endif()

# Debug information: line tables only (-g1) outside Debug builds, and
# compressed in the linked programs. With full information the tree's
# programs took 8.5 GB of a 13 GB build folder; backtraces, gdb's
# "info line" and the profilers need no more than the line tables. A Debug
# build keeps everything for stepping through locals.
add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
if(NOT _linker STREQUAL "default" AND NOT _linker STREQUAL "gold")
  add_link_options($<$<NOT:$<CONFIG:Debug>>:-Wl,--compress-debug-sections=zlib>)
endif()

# bravel_no_undefined(<target>): a shared library must resolve every symbol
# when it is linked. Not under clang's sanitizers, whose runtime a shared
# library takes from the program that loads it.
function(bravel_no_undefined target)
  if(NOT (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_FLAGS MATCHES "-fsanitize"))
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

function(bravel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# bravel_unity_sources(<target>): the target's sources are compiled in
# batches of eight, each batch one translation unit, so the headers they
# share (the standard library, GoogleTest, Qt, our own) are parsed once per
# batch rather than once per file; for the test programs parsing is most of
# the compile time. A source that defines a macro at file level is built
# alone (its macro must not reach the sources after it), and so is a source
# from outside a tests folder. Sources of one target share a batch, so
# their file-level helpers must have distinct names (the build says so
# when not). BRAVEL_UNITY_BUILD=OFF builds every source on its own. Call it
# in the folder that made the target.
option(BRAVEL_UNITY_BUILD "Compile the test programs' sources in batches" ON)
function(bravel_unity_sources target)
  if(NOT BRAVEL_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE BATCH UNITY_BUILD_BATCH_SIZE 8)
  # A fixture in a source's anonymous namespace is fine in the one batch
  # that includes the source; GCC warns only because it is included.
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  get_target_property(_sources ${target} SOURCES)
  foreach(_source IN LISTS _sources)
    get_filename_component(_path ${_source} ABSOLUTE)
    if(NOT _path MATCHES "/tests/")
      # A library's own source built into a test program (the sanitized UDF
      # tests) keeps to itself, as in its library.
      set_source_files_properties(${_source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    elseif(EXISTS ${_path})
      file(STRINGS ${_path} _defines REGEX "^#define ")
      if(_defines)
        set_source_files_properties(${_source} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endif()
  endforeach()
endfunction()

# bravel_test_program(<target>): the test program's own sources are built
# for debugging rather than speed, at -Og, with line tables only (-g1:
# backtraces and breakpoints by line); together about half of -O2 -g's
# compile time, most of it variable tracking over the large test bodies.
# The libraries under test keep the build type's flags and full debug
# information, so what runs is what ships. BRAVEL_FULL_TEST_DEBUG_INFO
# gives the test programs full debug information too.
option(BRAVEL_FULL_TEST_DEBUG_INFO "Full debug information in the test programs' own sources" OFF)
function(bravel_test_program target)
  if(BRAVEL_FULL_TEST_DEBUG_INFO)
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og>)
  else()
    target_compile_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-Og -g1>)
  endif()
  bravel_unity_sources(${target})
endfunction()

# bravel_library(<name> [DEPS lib...] [PRIVATE_DEPS lib...] [SYSTEM_DEPS lib...]
#                [PRIVATE_SYSTEM_DEPS lib...] [TEST_DEPS lib...])
# One static, position-independent library per folder, made of the folder's
# *.cpp files; tests/*Test.cpp become <name>_tests, run by ctest. DEPS and
# SYSTEM_DEPS are the libraries its headers include (PUBLIC), the PRIVATE_
# lists those only its .cpp files include; the tests get all of them and
# TEST_DEPS. tools/layering checks that the lists match the includes.
function(bravel_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;SYSTEM_DEPS;PRIVATE_SYSTEM_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT _sources)
    # A folder whose code is still all in headers.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS} ${ARG_SYSTEM_DEPS} ${ARG_PRIVATE_DEPS}
      ${ARG_PRIVATE_SYSTEM_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${_sources})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} ${ARG_SYSTEM_DEPS}
    PRIVATE ${ARG_PRIVATE_DEPS} ${ARG_PRIVATE_SYSTEM_DEPS})
  bravel_warnings(${name})
  if(BRAVEL_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    bravel_tests(${name}_tests DEPS ${name} ${ARG_DEPS} ${ARG_PRIVATE_DEPS} ${ARG_SYSTEM_DEPS}
      ${ARG_PRIVATE_SYSTEM_DEPS} ${ARG_TEST_DEPS})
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
  bravel_test_program(${target})
  gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# bravel_write_target_manifest(<file>): one line per target of the tree, for
# the layering check (tools/layering): name, type, folder, sources, the
# libraries it links (LINK_LIBRARIES) and those it passes on to its users
# (INTERFACE_LINK_LIBRARIES), tab-separated, lists separated by ";".
function(_bravel_collect_targets dir out)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_sub IN LISTS _subdirs)
    _bravel_collect_targets(${_sub} _more)
    list(APPEND _targets ${_more})
  endforeach()
  set(${out} ${_targets} PARENT_SCOPE)
endfunction()

function(bravel_write_target_manifest file)
  _bravel_collect_targets(${PROJECT_SOURCE_DIR} _targets)
  set(_text "")
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(_type STREQUAL "UTILITY" OR _type STREQUAL "GLOBAL_TARGET")
      continue()
    endif()
    get_target_property(_dir ${_target} SOURCE_DIR)
    set(_fields ${_target} ${_type} ${_dir})
    foreach(_property SOURCES LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      set(_value "")
      if(NOT _type STREQUAL "INTERFACE_LIBRARY" OR _property STREQUAL "INTERFACE_LINK_LIBRARIES")
        get_target_property(_value ${_target} ${_property})
        if(NOT _value)
          set(_value "")
        endif()
      endif()
      string(REPLACE ";" "|" _value "${_value}")
      list(APPEND _fields "${_value}")
    endforeach()
    string(REPLACE ";" "\t" _line "${_fields}")
    string(REPLACE "|" ";" _line "${_line}")
    string(APPEND _text "${_line}\n")
  endforeach()
  file(WRITE ${file}.new "${_text}")
  file(COPY_FILE ${file}.new ${file} ONLY_IF_DIFFERENT)
  file(REMOVE ${file}.new)
endfunction()

