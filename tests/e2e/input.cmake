# The input handler fed by the real platform queue on the virtual display (xdotool).
quill_test(e2e_input e2e
    ${CMAKE_SOURCE_DIR}/tests/gl/game_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_keys_mouse.cpp)
pkg_check_modules(INPUT_TEST_X11 REQUIRED IMPORTED_TARGET x11)
target_link_libraries(e2e_input PRIVATE PkgConfig::INPUT_TEST_X11)
