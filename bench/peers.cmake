# The game beside the peers (Five or More, KLines, GtkBalls) on the same virtual X servers: one
# command runs it all, installing the peers from Debian for the benchmark alone:
#   bench/beside-peers [rounds] [seconds]
# bench_peers drives the programs and grabs their windows (MIT-SHM, told by XDamage when they
# are drawn); the swap probe, preloaded into the game by it alone, sees the game's buffer swaps
# (first frame, frame gaps) and the steps of its start.
pkg_check_modules(BENCH_X11 IMPORTED_TARGET x11 xext xdamage)
if(BENCH_X11_FOUND)
    add_library(quill_swap_probe SHARED ${CMAKE_CURRENT_LIST_DIR}/swap_probe.c)
    target_link_libraries(quill_swap_probe PRIVATE ${CMAKE_DL_LIBS})
    add_executable(bench_peers ${CMAKE_CURRENT_LIST_DIR}/peers.cpp)
    target_link_libraries(bench_peers PRIVATE PkgConfig::BENCH_X11)
    target_include_directories(bench_peers PRIVATE ${CMAKE_SOURCE_DIR}/game)
    add_dependencies(bench_peers quill_swap_probe Quillmoor)
    if(TARGET quill_assets_data)
        add_dependencies(bench_peers quill_assets_data)
    endif()
endif()
