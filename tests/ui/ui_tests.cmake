# The ui tests: one executable, run by CTest
#  * as GoogleTest shards on Qt's offscreen platform (logic and layout);
#  * once more for the layout tests at a device-pixel ratio of 2;
#  * for the on-screen tests (OnScreen*), on a private Xvfb display at 100 %
#    and 200 %, saving screenshots in <build>/screenshots for review.
#  * the on-screen tests of the program start the real executable, zelvane,
#    and find its windows on the display through xcb.
#  * each through tests/lsan_retry.sh (ZelvaneTests.cmake says why).
find_package(Qt6 REQUIRED COMPONENTS Test)
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
zelvane_tests(ui_tests DIRS ui LIBS ui Qt6::Test PkgConfig::XCB)
add_dependencies(ui_tests zelvane)
target_compile_definitions(ui_tests PRIVATE ZELVANE_EXECUTABLE="$<TARGET_FILE:zelvane>")
# The keyboard-hook loader's tests load the real library, and grab a key with
# Xlib on Qt's own connection to see it reported as taken.
target_compile_definitions(ui_tests PRIVATE ZELVANE_TARNWICK_PATH="$<TARGET_FILE:Tarnwick>")
target_link_libraries(ui_tests PRIVATE X11::X11 X11::Xtst)
add_dependencies(ui_tests Tarnwick)
# The handheld synchronisation's tests run the dialog and the program against
# the fake device (tests/exchange/handheld/fake_device/).
if(TARGET zelvane-rapi)
  add_dependencies(ui_tests zelvane-rapi)
  target_compile_definitions(ui_tests PRIVATE ZELVANE_FAKE_RAPI="$<TARGET_FILE:zelvane-rapi>")
endif()
# The update dialog's tests read the local server's certificate from the source tree.
target_compile_definitions(ui_tests PRIVATE ZELVANE_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

add_test(NAME ui_tests.scale200 COMMAND ${PROJECT_SOURCE_DIR}/tests/lsan_retry.sh $<TARGET_FILE:ui_tests> --gtest_color=no --gtest_filter=*Layout*)
set_tests_properties(ui_tests.scale200 PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_SCALE_FACTOR=2;ZELVANE_EXPECT_DPR=2" TIMEOUT 600)

# The same logical screen as the offscreen runs (tests/ui/controls/qt_test_app.h).
set(ui_xvfb_screen_1 1366x768x24)
set(ui_xvfb_screen_2 2732x1536x24)
foreach(scale 1 2)
  add_test(NAME ui_tests.xvfb${scale}
    COMMAND ${PROJECT_SOURCE_DIR}/tests/ui/with_xvfb.sh ${PROJECT_SOURCE_DIR}/tests/lsan_retry.sh $<TARGET_FILE:ui_tests> --gtest_color=no --gtest_filter=OnScreen*)
  set_tests_properties(ui_tests.xvfb${scale} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=xcb;ZELVANE_XVFB_SCREEN=${ui_xvfb_screen_${scale}};QT_SCALE_FACTOR=${scale};ZELVANE_EXPECT_DPR=${scale};ZELVANE_SCREENSHOT_DIR=${CMAKE_BINARY_DIR}/screenshots;LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/lsan.supp"
    TIMEOUT 1200)
endforeach()

# The print tests keep the PDFs they write beside the screenshots.
target_compile_definitions(ui_tests PRIVATE ZELVANE_PDF_DIR="${CMAKE_BINARY_DIR}/screenshots")
