# The shell end to end: the real game program in scratch folders (start-up failures, settings no
# display can serve, window and full screen under the virtual X server and a dummy Xorg, exit
# codes), the desktop given back by every way out and followed when another program changes the
# mode (a dummy Xorg), and the input handler fed by the real platform queue (xdotool on the
# virtual display).
# Windows are looked at and closed through Xlib and boxes answered with Return; the tests run
# alone, as every end-to-end test does.
quill_test(e2e_shell e2e
    ${CMAKE_CURRENT_LIST_DIR}/shell_startup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell_input.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell_desktop.cpp
    ${CMAKE_SOURCE_DIR}/tests/gl/game_support.cpp
    ${CMAKE_SOURCE_DIR}/tests/gl/game_start.cpp)
target_link_libraries(e2e_shell PRIVATE quill_xtest quill_png)
add_dependencies(e2e_shell Quillmoor desktoprestore videosetup)
