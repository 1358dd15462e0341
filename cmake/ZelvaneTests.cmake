# zelvane_tests(NAME [STANDALONE] LIBS lib... DIRS dir... [EXCLUDE dir...])
# One GoogleTest executable per tested layer, from every *_test.cpp below the
# named test folders (less the EXCLUDE ones, which another layer's executable
# takes), linked with that layer alone, and left out with that layer.
# STANDALONE leaves out the shared helpers of tests/support/ too, which use our
# layers: for hook/, which uses none of them. CTest
# runs it as ZELVANE_TEST_SHARDS shards (GoogleTest's own sharding), not one
# process per test case: under the sanitizers starting a process costs far
# more than most tests, and the shards still run in parallel. Test helpers are
# included from the source root ("tests/support/...", "tests/<layer>/..."):
# the tests folder is no include root of its own. Run one case by hand with:
# tests/<name> --gtest_filter=Suite.Case
# Each shard runs through tests/lsan_retry.sh: a crash of LeakSanitizer's own
# tracer at exit, after every test passed, runs the shard once more instead of
# failing it (the leak check did not run; a real leak still fails).
set(ZELVANE_TEST_SHARDS 4 CACHE STRING "Shards each test executable is split into under CTest")
function(zelvane_tests name)
  cmake_parse_arguments(T "STANDALONE" "" "DIRS;EXCLUDE;LIBS" ${ARGN})
  zelvane_sources_exercising(sources RECORD ZELVANE_TEST_FOLDERS BASE "${PROJECT_SOURCE_DIR}/tests"
    DIRS ${T_DIRS} EXCLUDE ${T_EXCLUDE} LIBS ${T_LIBS} PATTERN "*_test.cpp")
  if(NOT sources)
    return()
  endif()
  set(support "")
  if(NOT T_STANDALONE)
    file(GLOB_RECURSE support CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/support/*.cpp")
  endif()
  add_executable(${name} ${sources} ${support})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  math(EXPR last "${ZELVANE_TEST_SHARDS} - 1")
  foreach(shard RANGE 0 ${last})
    add_test(NAME ${name}.${shard} COMMAND ${PROJECT_SOURCE_DIR}/tests/lsan_retry.sh $<TARGET_FILE:${name}> --gtest_color=no)
    set_tests_properties(${name}.${shard} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ZELVANE_TEST_SHARDS};GTEST_SHARD_INDEX=${shard};QT_QPA_PLATFORM=offscreen"
      TIMEOUT 1200)
  endforeach()
endfunction()
