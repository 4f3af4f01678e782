# The music synthesis: CPU time per second of music, alone and through the whole player.
add_executable(bench_audio_synth ${CMAKE_CURRENT_LIST_DIR}/audio_synth.cpp)
target_include_directories(bench_audio_synth PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_audio_synth PRIVATE QUILL_GAME_DIR="${QUILL_GAME_DIR}")
target_link_libraries(bench_audio_synth PRIVATE quill)
# The covered game's CPU thread by thread (main, the music thread, each OpenAL mixer), with the
# tune playing and with none, on a private Xvfb.
pkg_check_modules(BENCH_AUDIO_X11 IMPORTED_TARGET x11)
if(BENCH_AUDIO_X11_FOUND)
    add_executable(bench_audio_covered ${CMAKE_CURRENT_LIST_DIR}/audio_covered.cpp)
    target_compile_definitions(bench_audio_covered PRIVATE QUILL_GAME_DIR="${QUILL_GAME_DIR}")
    target_link_libraries(bench_audio_covered PRIVATE PkgConfig::BENCH_AUDIO_X11)
    add_dependencies(bench_audio_covered Quillmoor)
    if(TARGET quill_assets_data)
        add_dependencies(bench_audio_covered quill_assets_data)
    endif()
endif()
