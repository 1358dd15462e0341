# Plug-ins (exchange/plugins/): the program's version as plug-ins are told
# it, the program's export GetCallbackFunction (plug-ins find it by name in
# the module handle init gets), and the sample plug-in, built into the
# program's own plug-in folder (<build>/Plugins/) so that a copy run from the
# build folder shows its entries.
if(TARGET exchange)
  target_compile_definitions(exchange PRIVATE
    ZELVANE_VERSION_MAJOR=${PROJECT_VERSION_MAJOR} ZELVANE_VERSION_MINOR=${PROJECT_VERSION_MINOR} ZELVANE_VERSION_PATCH=0)
endif()
if(TARGET zelvane)
  target_link_options(zelvane PRIVATE "LINKER:-u,GetCallbackFunction" "LINKER:--export-dynamic-symbol=GetCallbackFunction")
  add_library(ZelvaneSamplePlugin MODULE ${PROJECT_SOURCE_DIR}/exchange/plugins/sample/sample_plugin.c)
  target_include_directories(ZelvaneSamplePlugin PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(ZelvaneSamplePlugin PROPERTIES
    PREFIX "" OUTPUT_NAME sample_plugin C_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/Plugins)
  add_dependencies(zelvane ZelvaneSamplePlugin)
endif()
