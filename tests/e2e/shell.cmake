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

# Says every change of the environment the game makes, preloaded into it: a change while another
# thread runs can pull the environment from under a reader. Built without the sanitizers, so
# that it never asks for their runtime ahead of the game's.
add_library(quill_env_probe SHARED ${CMAKE_SOURCE_DIR}/tests/support/env_probe.c)
target_compile_options(quill_env_probe PRIVATE -fno-sanitize=all)
target_link_options(quill_env_probe PRIVATE -fno-sanitize=all)
target_link_libraries(quill_env_probe PRIVATE ${CMAKE_DL_LIBS})
add_dependencies(e2e_shell quill_env_probe)
target_compile_definitions(e2e_shell PRIVATE QUILL_ENV_PROBE="$<TARGET_FILE:quill_env_probe>")
