# The loading tests' small plug-ins (test_plugin.c built with switches) in
# <build>/test_plugins/, and GetCallbackFunction and the tests' event sink
# exported from the test executables, as the program exports its routine.
# The ui tests load them and the sample plug-in into the real main window.
if(TARGET exchange_tests)
  set(test_plugin_dir ${CMAKE_BINARY_DIR}/test_plugins)
  add_custom_target(zelvane_test_plugins)
  add_dependencies(exchange_tests zelvane_test_plugins)
  # zelvane_test_plugin(FILE [NAME n] LABEL l [definition...])
  function(zelvane_test_plugin file)
    cmake_parse_arguments(P "" "NAME;LABEL" "" ${ARGN})
    add_library(${file} MODULE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/test_plugin.c)
    target_include_directories(${file} PRIVATE ${PROJECT_SOURCE_DIR})
    if(P_NAME)
      target_compile_definitions(${file} PRIVATE "TP_NAME=\"${P_NAME}\"")
    endif()
    target_compile_definitions(${file} PRIVATE "TP_LABEL=\"${P_LABEL}\"" ${P_UNPARSED_ARGUMENTS})
    set_target_properties(${file} PROPERTIES PREFIX "" C_VISIBILITY_PRESET hidden
      LIBRARY_OUTPUT_DIRECTORY ${test_plugin_dir})
    add_dependencies(zelvane_test_plugins ${file})
  endfunction()
  zelvane_test_plugin(tp_a NAME A LABEL A TP_ENTRIES=2 TP_INIT=1)
  zelvane_test_plugin(tp_b NAME B LABEL B TP_ENTRIES=1 TP_INIT=1 TP_CHECK_VER=1)
  zelvane_test_plugin(tp_c NAME C LABEL C TP_ENTRIES=4 TP_INIT=1 TP_CODE=2001)
  zelvane_test_plugin(tp_no_introduce LABEL N TP_ENTRIES=1 TP_INIT=1)
  zelvane_test_plugin(tp_init_zero NAME InitZero LABEL Z TP_ENTRIES=1 TP_INIT=0x10000)
  zelvane_test_plugin(tp_no_init NAME NoInit LABEL I TP_ENTRIES=1)
  zelvane_test_plugin(tp_no_start NAME NoStart LABEL S TP_ENTRIES=1 TP_INIT=1 TP_NO_START=1)
  zelvane_test_plugin(tp_old NAME Old LABEL O TP_ENTRIES=1 TP_INIT=1 TP_CHECK_VER=0)
  zelvane_test_plugin(tp_no_entries NAME Quiet LABEL Q TP_ENTRIES=0 TP_INIT=1)
  zelvane_test_plugin(tp_bad_code NAME BadCode LABEL K TP_ENTRIES=1 TP_INIT=1 TP_CODE=2009)
  zelvane_test_plugin(tp_long NAME Long LABEL L TP_ENTRIES=0 TP_INIT=1 TP_LONG_DESCRIPTION=1)
  # A second plug-in that calls itself A.
  zelvane_test_plugin(tp_a_twin NAME A LABEL T TP_ENTRIES=1 TP_INIT=1)
  # The edges of the host routines (edge_plugin.cpp), in C++ so that it can throw.
  add_library(tp_edges MODULE ${CMAKE_CURRENT_LIST_DIR}/edge_plugin.cpp)
  target_include_directories(tp_edges PRIVATE ${PROJECT_SOURCE_DIR})
  set_target_properties(tp_edges PROPERTIES PREFIX "" CXX_VISIBILITY_PRESET hidden
    LIBRARY_OUTPUT_DIRECTORY ${test_plugin_dir})
  add_dependencies(zelvane_test_plugins tp_edges)
  target_compile_definitions(exchange_tests PRIVATE ZELVANE_TEST_PLUGIN_DIR="${test_plugin_dir}")
  target_link_options(exchange_tests PRIVATE
    "LINKER:--export-dynamic-symbol=GetCallbackFunction" "LINKER:--export-dynamic-symbol=ZelvaneTestPluginEvent")
endif()
if(TARGET ui_tests AND TARGET exchange_tests)
  target_compile_definitions(ui_tests PRIVATE ZELVANE_TEST_PLUGIN_DIR="${test_plugin_dir}"
    ZELVANE_SAMPLE_PLUGIN="$<TARGET_FILE:ZelvaneSamplePlugin>")
  target_link_options(ui_tests PRIVATE "LINKER:-u,GetCallbackFunction" "LINKER:--export-dynamic-symbol=GetCallbackFunction"
    "LINKER:--export-dynamic-symbol=ZelvaneTestPluginEvent")
  add_dependencies(ui_tests zelvane_test_plugins ZelvaneSamplePlugin)
endif()
