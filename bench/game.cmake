# The game's figures on Mesa: start-up to the first frame, busy frames at 1024 x 768, one
# picking pass, resident memory after a minute of play. Run by hand under the X server:
#   scripts/with-xvfb.sh <build>/bench/bench_game [startup|frames|pick|memory|memory-nopick|all] [seconds]
add_executable(bench_game ${CMAKE_CURRENT_LIST_DIR}/game_bench.cpp)
target_link_libraries(bench_game PRIVATE quill)
target_compile_definitions(bench_game PRIVATE QUILL_GAME_DIR="${QUILL_GAME_DIR}" QUILL_BINARY_DIR="${CMAKE_BINARY_DIR}")
foreach(needed Quillmoor quill_assets_data)
    if(TARGET ${needed})
        add_dependencies(bench_game ${needed})
    endif()
endforeach()
