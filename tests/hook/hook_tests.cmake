# The keyboard-hook library's tests: one executable, run by CTest
#  * as GoogleTest shards with no display (the record, keys, reports and
#    texts; the library refusing to start without X or under Wayland);
#  * once more for the on-screen tests (OnScreen*) on a private Xvfb display,
#    where they load libTarnwick.so with dlopen and type with XTEST.
zelvane_tests(hook_tests STANDALONE DIRS hook LIBS tarnwick_core)
if(TARGET hook_tests)
  target_link_libraries(hook_tests PRIVATE X11::Xtst ${CMAKE_DL_LIBS})
  target_compile_definitions(hook_tests PRIVATE ZELVANE_TARNWICK_PATH="$<TARGET_FILE:Tarnwick>")
  add_dependencies(hook_tests Tarnwick)
  add_test(NAME hook_tests.xvfb
    COMMAND ${PROJECT_SOURCE_DIR}/tests/ui/with_xvfb.sh $<TARGET_FILE:hook_tests> --gtest_color=no --gtest_filter=*OnScreen*)
  set_tests_properties(hook_tests.xvfb PROPERTIES ENVIRONMENT "ZELVANE_HOOK_ON_XVFB=1" TIMEOUT 300)
endif()
