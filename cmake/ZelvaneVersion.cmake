# The version record (data/window/program_version.h): the project's version,
# its missing parts 0, written into every file that links the data layer.
# ZELVANE_PRERELEASE=ON marks a pre-release build.
option(ZELVANE_PRERELEASE "Mark the build as a pre-release in its version record" OFF)
if(TARGET data)
  set(_zlv_parts MAJOR MINOR PATCH TWEAK)
  set(_zlv_names MAJOR MINOR RELEASE BUILD)
  foreach(i RANGE 3)
    list(GET _zlv_parts ${i} part)
    list(GET _zlv_names ${i} name)
    set(value "${PROJECT_VERSION_${part}}")
    if(value STREQUAL "")
      set(value 0)
    endif()
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/data/window/program_version.cpp APPEND PROPERTY
      COMPILE_DEFINITIONS ZELVANE_VERSION_${name}=${value})
  endforeach()
  if(ZELVANE_PRERELEASE)
    set_property(SOURCE ${PROJECT_SOURCE_DIR}/data/window/program_version.cpp APPEND PROPERTY
      COMPILE_DEFINITIONS ZELVANE_VERSION_FLAGS=2)
  endif()
endif()
