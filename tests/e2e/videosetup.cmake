# The real setup dialog under the virtual X server, pressed with xdotool in a scratch game
# folder. It links nothing of the game, so neither does its test; the close box is sent
# through Xlib. The tests type into the window with the keyboard focus, so they hold the
# X input lock while they run.
add_executable(e2e_videosetup ${CMAKE_CURRENT_LIST_DIR}/videosetup_dialog.cpp)
target_link_libraries(e2e_videosetup PRIVATE quill_xtest GTest::gtest GTest::gtest_main)
target_compile_definitions(e2e_videosetup PRIVATE VIDEOSETUP_PROGRAM="$<TARGET_FILE:videosetup>"
                                                  QUILL_GAME_DIR="${QUILL_GAME_DIR}")
target_include_directories(e2e_videosetup PRIVATE ${CMAKE_SOURCE_DIR}/game)
# What assistive technology finds in the dialog, read through AT-SPI where its library is there.
pkg_check_modules(ATSPI IMPORTED_TARGET atspi-2 gobject-2.0)
if(ATSPI_FOUND)
    target_link_libraries(e2e_videosetup PRIVATE PkgConfig::ATSPI)
    target_compile_definitions(e2e_videosetup PRIVATE QUILL_HAVE_ATSPI=1)
endif()
add_dependencies(e2e_videosetup videosetup)
gtest_discover_tests(e2e_videosetup
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS e2e TIMEOUT 300 RESOURCE_LOCK x_input RUN_SERIAL TRUE
               ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
