# Textures and the drawing of the board, the effects and the overlay on real Mesa; the pictures of chosen
# situations go to <build>/shots/.
quill_test(gl_render gl
    ${CMAKE_CURRENT_LIST_DIR}/game_start.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_texture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_gamma.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_effects.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_board.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_overlay.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_shots.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_sizes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_shapes.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_hiscore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_help.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_colours.cpp)
target_link_libraries(gl_render PRIVATE quill_png quill_xtest)
# Frames drawn in part while the board waits, on the real game in a window of a private X server.
quill_test(gl_render_parts gl
    ${CMAKE_CURRENT_LIST_DIR}/game_start.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_parts.cpp)
target_link_libraries(gl_render_parts PRIVATE quill_png quill_xtest)
