# zelvane_layer(NAME DIRS dir... DEPS target...)
# One static library per layer, its sources globbed from the named folders
# (CONFIGURE_DEPENDS, so adding a file needs no CMake edit). A layer with no
# sources yet is an INTERFACE library that only forwards its dependencies, so
# the layer graph is complete from the start.
function(zelvane_layer name)
  cmake_parse_arguments(L "" "" "DIRS;DEPS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS L_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${PROJECT_SOURCE_DIR}/${dir}/*.cpp" "${PROJECT_SOURCE_DIR}/${dir}/*.h")
    list(APPEND sources ${found})
  endforeach()
  set(cpp_sources ${sources})
  list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
  if(cpp_sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${L_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# zelvane_tests(NAME LIBS lib... DIRS dir...)
# One GoogleTest executable per tested layer, from every *_test.cpp below the
# named test folders. CTest runs it as ZELVANE_TEST_SHARDS shards (GoogleTest's
# own sharding), not one process per test case: under the sanitizers starting a
# process costs far more than most tests, and the shards still run in parallel.
# Run one case by hand with: tests/<name> --gtest_filter=Suite.Case
set(ZELVANE_TEST_SHARDS 4 CACHE STRING "Shards each test executable is split into under CTest")
function(zelvane_tests name)
  cmake_parse_arguments(T "" "" "DIRS;LIBS" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS T_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${dir}/*_test.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(NOT sources)
    return()
  endif()
  file(GLOB_RECURSE support CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/support/*.cpp")
  add_executable(${name} ${sources} ${support})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  math(EXPR last "${ZELVANE_TEST_SHARDS} - 1")
  foreach(shard RANGE 0 ${last})
    add_test(NAME ${name}.${shard} COMMAND ${name} --gtest_color=no)
    set_tests_properties(${name}.${shard} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ZELVANE_TEST_SHARDS};GTEST_SHARD_INDEX=${shard};QT_QPA_PLATFORM=offscreen"
      TIMEOUT 1200)
  endforeach()
endfunction()
