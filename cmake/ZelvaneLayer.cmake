# zelvane_layer(NAME [USES_QT] DIRS dir... [EXCLUDE dir...] DEPS target...)
# One static library per layer, its sources globbed recursively from the named
# folders (CONFIGURE_DEPENDS, so adding a file or a sub-folder needs no CMake
# edit), less the EXCLUDE folders, which belong to another layer, and less
# any main.cpp, which a program's executable takes. A layer with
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
  zelvane_glob_under(sources BASE "${PROJECT_SOURCE_DIR}" DIRS ${L_DIRS} EXCLUDE ${L_EXCLUDE}
    PATTERNS "*.cpp" "*.h")
  # A main.cpp is a program's entry point (ui/main/main.cpp: the executable
  # zelvane), never part of a library.
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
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

# zelvane_sources_exercising(OUT_VAR RECORD property BASE base DIRS dir...
#                            [EXCLUDE dir...] LIBS lib... PATTERN pattern)
# The sources of a test or benchmark executable: files matching PATTERN below
# BASE/dir/ (less the EXCLUDE folders), or none when a layer in LIBS is left out
# of this configuration. The folders are appended to the global PROPERTY either
# way, for zelvane_fail_on_strays().
function(zelvane_sources_exercising out_var)
  cmake_parse_arguments(S "" "RECORD;BASE;PATTERN" "DIRS;EXCLUDE;LIBS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY ${S_RECORD} ${S_DIRS})
  set(${out_var} "" PARENT_SCOPE)
  zelvane_layers_left_out(left_out ${S_LIBS})
  if(NOT left_out)
    zelvane_glob_under(found BASE "${S_BASE}" DIRS ${S_DIRS} EXCLUDE ${S_EXCLUDE} PATTERNS "${S_PATTERN}")
    set(${out_var} "${found}" PARENT_SCOPE)
  endif()
endfunction()
