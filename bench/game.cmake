# The game's figures on Mesa: start-up to the first frame, busy frames against the bare workload
# of their geometry, the waiting board's frame, one picking pass, memory in play. Run by hand
# under the X server (bench/beside-peers runs it too):
#   scripts/with-xvfb.sh <build>/bench/bench_game [startup|frames|busy|idle|pacing|pick|memory|memory-nopick|all] \
#       [seconds] [WIDTHxHEIGHT]
# It reads the X server's CPU through the current GL context's X display (libX11).
pkg_check_modules(BENCH_GAME_X11 REQUIRED IMPORTED_TARGET x11)
add_executable(bench_game ${CMAKE_CURRENT_LIST_DIR}/game_bench.cpp)
target_link_libraries(bench_game PRIVATE quill PkgConfig::BENCH_GAME_X11 ${CMAKE_DL_LIBS})
# Its LLVMRunPasses, which counts the renderer's shader compiling, is seen by the GL driver.
target_link_options(bench_game PRIVATE -Wl,--export-dynamic-symbol=LLVMRunPasses)
target_compile_definitions(bench_game PRIVATE QUILL_GAME_DIR="${QUILL_GAME_DIR}" QUILL_BINARY_DIR="${CMAKE_BINARY_DIR}")
foreach(needed Quillmoor quill_assets_data)
    if(TARGET ${needed})
        add_dependencies(bench_game ${needed})
    endif()
endforeach()
