# The music synthesis: CPU time per second of music, alone and through the whole player.
add_executable(bench_audio_synth ${CMAKE_CURRENT_LIST_DIR}/audio_synth.cpp)
target_include_directories(bench_audio_synth PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(bench_audio_synth PRIVATE QUILL_GAME_DIR="${QUILL_GAME_DIR}")
target_link_libraries(bench_audio_synth PRIVATE quill)
