# libFuzzer targets of the audio room's file readers; built only by clang (they are not tests):
#   cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
#   cmake --build build-fuzz --target fuzz_audio_wav fuzz_audio_midi
#   build-fuzz/tests/fuzz_audio_wav -max_total_time=60
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    foreach(reader wav midi)
        add_executable(fuzz_audio_${reader} EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/audio_${reader}_fuzz.cpp)
        target_include_directories(fuzz_audio_${reader} PRIVATE ${CMAKE_SOURCE_DIR}/game)
        target_include_directories(fuzz_audio_${reader} PRIVATE ${OPENAL_INCLUDE_DIRS})
        target_compile_options(fuzz_audio_${reader} PRIVATE -fsanitize=fuzzer,address,undefined -Wno-unknown-warning-option)
        target_link_options(fuzz_audio_${reader} PRIVATE -fsanitize=fuzzer,address,undefined)
    endforeach()
    target_sources(fuzz_audio_wav PRIVATE ${CMAKE_SOURCE_DIR}/game/audio/WavReader.cpp)
    target_sources(fuzz_audio_midi PRIVATE ${CMAKE_SOURCE_DIR}/game/audio/MidiFile.cpp)
endif()
