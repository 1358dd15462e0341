# zelvane_drop_under(LIST_VAR BASE dir...)
# Removes from LIST_VAR every path below BASE/dir/ for each dir.
function(zelvane_drop_under list_var base)
  set(kept "")
  foreach(path IN LISTS ${list_var})
    set(keep TRUE)
    foreach(dir IN LISTS ARGN)
      string(FIND "${path}" "${base}/${dir}/" position)
      if(position EQUAL 0)
        set(keep FALSE)
      endif()
    endforeach()
    if(keep)
      list(APPEND kept "${path}")
    endif()
  endforeach()
  set(${list_var} "${kept}" PARENT_SCOPE)
endfunction()

# zelvane_fail_on_strays(BASE PATTERN HINT dir...)
# A test or benchmark in a folder no executable takes would silently never be
# built: stop with HINT when a file matching BASE/**/PATTERN lies below none of
# the BASE/dir/ folders.
function(zelvane_fail_on_strays base pattern hint)
  file(GLOB_RECURSE strays CONFIGURE_DEPENDS "${base}/${pattern}")
  zelvane_drop_under(strays "${base}" ${ARGN})
  if(strays)
    list(JOIN strays "\n  " listed)
    message(FATAL_ERROR "No executable takes\n  ${listed}\n${hint}")
  endif()
endfunction()

# zelvane_layer(NAME [USES_QT] DIRS dir... [EXCLUDE dir...] DEPS target...)
# One static library per layer, its sources globbed recursively from the named
# folders (CONFIGURE_DEPENDS, so adding a file or a sub-folder needs no CMake
# edit), less the EXCLUDE folders, which belong to another layer. A layer with
# no sources yet is an INTERFACE library that only forwards its dependencies,
# so the layer graph is complete from the start. A USES_QT layer is left out
# when ZELVANE_WITH_QT is OFF. Each folder is recorded, so zelvane_layer_of()
# can tell which library a test, fuzz target or benchmark below
# tests/<folder>/ or bench/<folder>/ exercises.
function(zelvane_layer name)
  cmake_parse_arguments(L "USES_QT" "" "DIRS;EXCLUDE;DEPS" ${ARGN})
  foreach(dir IN LISTS L_DIRS)
    set_property(GLOBAL APPEND PROPERTY ZELVANE_LAYER_FOLDERS "${dir}=${name}")
  endforeach()
  if(L_USES_QT AND NOT ZELVANE_WITH_QT)
    return()
  endif()
  set(sources "")
  foreach(dir IN LISTS L_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${PROJECT_SOURCE_DIR}/${dir}/*.cpp" "${PROJECT_SOURCE_DIR}/${dir}/*.h")
    list(APPEND sources ${found})
  endforeach()
  zelvane_drop_under(sources "${PROJECT_SOURCE_DIR}" ${L_EXCLUDE})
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

# zelvane_layer_of(PATH OUT_VAR)
# The layer library whose folder holds PATH (relative to the source root, for
# example engine/sql/parse/lexer_fuzz.cpp); the deepest recorded folder wins.
# Empty when no layer holds it. The name is given even when the layer is not
# built in this configuration (USES_QT with ZELVANE_WITH_QT=OFF): test
# `if(TARGET ...)`.
function(zelvane_layer_of path out_var)
  get_property(folders GLOBAL PROPERTY ZELVANE_LAYER_FOLDERS)
  set(best "")
  set(best_length 0)
  foreach(entry IN LISTS folders)
    string(REGEX MATCH "^([^=]*)=(.*)$" unused "${entry}")
    set(dir "${CMAKE_MATCH_1}")
    set(layer "${CMAKE_MATCH_2}")
    string(LENGTH "${dir}" length)
    string(FIND "${path}" "${dir}/" position)
    if(position EQUAL 0 AND length GREATER best_length)
      set(best "${layer}")
      set(best_length ${length})
    endif()
  endforeach()
  set(${out_var} "${best}" PARENT_SCOPE)
endfunction()

# zelvane_layers_left_out(OUT_VAR target...)
# TRUE when one of the targets is a layer this configuration leaves out (a
# USES_QT layer with ZELVANE_WITH_QT=OFF): whatever exercises it is left out too.
# Any other unknown name is left for CMake to report.
function(zelvane_layers_left_out out_var)
  get_property(folders GLOBAL PROPERTY ZELVANE_LAYER_FOLDERS)
  set(${out_var} FALSE PARENT_SCOPE)
  foreach(target IN LISTS ARGN)
    if(NOT TARGET ${target} AND "${folders}" MATCHES "=${target}(;|$)")
      set(${out_var} TRUE PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# zelvane_tests(NAME LIBS lib... DIRS dir... [EXCLUDE dir...])
# One GoogleTest executable per tested layer, from every *_test.cpp below the
# named test folders (less the EXCLUDE ones, which another layer's executable
# takes), linked with that layer alone, and left out with that layer. CTest runs it as ZELVANE_TEST_SHARDS
# shards (GoogleTest's own sharding), not one process per test case: under the
# sanitizers starting a process costs far more than most tests, and the shards
# still run in parallel. Test helpers are included from the source root
# ("tests/support/...", "tests/<layer>/..."), the one spelling the include
# check accepts. Run one case by hand with: tests/<name> --gtest_filter=Suite.Case
set(ZELVANE_TEST_SHARDS 4 CACHE STRING "Shards each test executable is split into under CTest")
function(zelvane_tests name)
  cmake_parse_arguments(T "" "" "DIRS;EXCLUDE;LIBS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ZELVANE_TEST_FOLDERS ${T_DIRS})
  zelvane_layers_left_out(left_out ${T_LIBS})
  if(left_out)
    return()
  endif()
  set(sources "")
  foreach(dir IN LISTS T_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${dir}/*_test.cpp")
    list(APPEND sources ${found})
  endforeach()
  zelvane_drop_under(sources "${PROJECT_SOURCE_DIR}/tests" ${T_EXCLUDE})
  if(NOT sources)
    return()
  endif()
  file(GLOB_RECURSE support CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/support/*.cpp")
  add_executable(${name} ${sources} ${support})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  math(EXPR last "${ZELVANE_TEST_SHARDS} - 1")
  foreach(shard RANGE 0 ${last})
    add_test(NAME ${name}.${shard} COMMAND ${name} --gtest_color=no)
    set_tests_properties(${name}.${shard} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${ZELVANE_TEST_SHARDS};GTEST_SHARD_INDEX=${shard};QT_QPA_PLATFORM=offscreen"
      TIMEOUT 1200)
  endforeach()
endfunction()
