# The game window's size messages on real Mesa: the window resized through SDL, the message
# through the platform's queue and the input handler, the frame and the overlay laid out again.
quill_test(gl_shell_window gl
    ${CMAKE_CURRENT_LIST_DIR}/shell_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_start.cpp)
