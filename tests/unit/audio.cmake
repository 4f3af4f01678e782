# The audio room: the WAV and MIDI file readers (no device), the sound object and the MIDI player on
# real OpenAL Soft (null and loopback devices) and real FluidSynth, and the silent path without a device.
quill_test(unit_audio_wav unit ${CMAKE_CURRENT_LIST_DIR}/audio_wav.cpp)
quill_test(unit_audio_sound unit ${CMAKE_CURRENT_LIST_DIR}/audio_sound.cpp)
quill_test(unit_audio_midifile unit ${CMAKE_CURRENT_LIST_DIR}/audio_midifile.cpp)
quill_test(unit_audio_music unit ${CMAKE_CURRENT_LIST_DIR}/audio_music.cpp)
if(TARGET quill_assets_data)
    add_dependencies(unit_audio_music quill_assets_data)  # the game's tune, for its level
endif()
quill_test(unit_audio_nodevice unit ${CMAKE_CURRENT_LIST_DIR}/audio_nodevice.cpp)
