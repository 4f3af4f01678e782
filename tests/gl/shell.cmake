# The shell's start-up on real Mesa: the window and context made from the settings, DeInit.
quill_test(gl_shell gl
    ${CMAKE_CURRENT_LIST_DIR}/shell_startup.cpp)
