# Globbing the sources of a folder tree; used by the layer, test and benchmark
# functions.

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

# zelvane_glob_under(OUT_VAR BASE base DIRS dir... [EXCLUDE dir...] PATTERNS pattern...)
# Every file matching one of the patterns below BASE/dir/ for each dir, sub-folders
# included, less those below BASE/<excluded dir>/. CONFIGURE_DEPENDS, so a new
# file needs no CMake edit.
function(zelvane_glob_under out_var)
  cmake_parse_arguments(G "" "BASE" "DIRS;EXCLUDE;PATTERNS" ${ARGN})
  set(found "")
  foreach(dir IN LISTS G_DIRS)
    foreach(pattern IN LISTS G_PATTERNS)
      file(GLOB_RECURSE matches CONFIGURE_DEPENDS "${G_BASE}/${dir}/${pattern}")
      list(APPEND found ${matches})
    endforeach()
  endforeach()
  zelvane_drop_under(found "${G_BASE}" ${G_EXCLUDE})
  set(${out_var} "${found}" PARENT_SCOPE)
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
