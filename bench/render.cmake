# One full frame of a busy situation at 1024 x 768 on Mesa, with and without bump mapping.
add_executable(bench_render_frame
    ${CMAKE_CURRENT_LIST_DIR}/render_frame.cpp
    ${CMAKE_SOURCE_DIR}/tests/gl/render_support.cpp
    ${CMAKE_SOURCE_DIR}/tests/gl/game_start.cpp)
target_include_directories(bench_render_frame PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_render_frame PRIVATE
    QUILL_GAME_DIR="${QUILL_GAME_DIR}"
    QUILL_BINARY_DIR="${CMAKE_BINARY_DIR}")
target_link_libraries(bench_render_frame PRIVATE quill quill_png)

# The frame's own brightness (the lookup where the display takes no gamma ramp) at 1024 x 768.
add_executable(bench_render_gamma
    ${CMAKE_CURRENT_LIST_DIR}/render_gamma.cpp
    ${CMAKE_SOURCE_DIR}/tests/gl/render_support.cpp
    ${CMAKE_SOURCE_DIR}/tests/gl/game_start.cpp)
target_include_directories(bench_render_gamma PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_render_gamma PRIVATE
    QUILL_GAME_DIR="${QUILL_GAME_DIR}"
    QUILL_BINARY_DIR="${CMAKE_BINARY_DIR}")
target_link_libraries(bench_render_gamma PRIVATE quill quill_png)
