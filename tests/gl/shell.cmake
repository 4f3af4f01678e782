# The shell's start-up on real Mesa: the window and context made from the settings, DeInit.
quill_test(gl_shell gl
    ${CMAKE_CURRENT_LIST_DIR}/shell_startup.cpp)
# The main loop on the real game: paced frames on the virtual clock, rest while hidden.
quill_test(gl_mainloop gl
    ${CMAKE_CURRENT_LIST_DIR}/shell_mainloop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_start.cpp)
target_link_libraries(gl_mainloop PRIVATE quill_xtest)
# The scene set-up's parts on the real game: the pictures read ahead, what the first frame needs
# and what FinishStartUp makes after it.
quill_test(gl_setup gl
    ${CMAKE_CURRENT_LIST_DIR}/shell_setup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_start.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_support.cpp)
target_link_libraries(gl_setup PRIVATE quill_png)
