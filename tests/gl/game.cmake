# The real game's turns on real Mesa: the program's start-up, frames, clicks, keys and picking.
quill_test(gl_game gl
    ${CMAKE_CURRENT_LIST_DIR}/game_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_start.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_turns.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_keys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_end.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_undo.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_help.cpp)
target_link_libraries(gl_game PRIVATE quill_png)
