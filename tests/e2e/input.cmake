# The input handler fed by the real platform queue on the virtual display (xdotool).
quill_test(e2e_input e2e
    ${CMAKE_SOURCE_DIR}/tests/gl/game_support.cpp
    ${CMAKE_SOURCE_DIR}/tests/gl/game_start.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_keys_mouse.cpp)
target_link_libraries(e2e_input PRIVATE quill_xtest)
