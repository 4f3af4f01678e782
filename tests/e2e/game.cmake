# The real game program under the X server, played with xdotool and checked by screenshots;
# its window resized and maximised by a window manager on a private X server; its start without
# a sound card or an X extension; under Wayland (Weston) at a HiDPI scale.
# It reuses the process helpers of the installation tests. The tests click and raise the
# game's window on the shared screen and type into the focused window, so they run alone: a
# window another test opens meanwhile would take the keyboard focus.
include(${CMAKE_SOURCE_DIR}/cmake/InstallDirs.cmake)
add_executable(e2e_game
    ${CMAKE_CURRENT_LIST_DIR}/game_play.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_quiet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/game_wayland.cpp
    ${CMAKE_CURRENT_LIST_DIR}/install_support.cpp)
# The model alone besides: the player's name the table's file holds.
target_link_libraries(e2e_game PRIVATE quill_rules quill_xtest GTest::gtest GTest::gtest_main)
target_include_directories(e2e_game PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/game)
target_compile_definitions(e2e_game PRIVATE
    QUILL_GAME_DIR="${QUILL_GAME_DIR}"
    QUILL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUILL_BINARY_DIR="${CMAKE_BINARY_DIR}"
    QUILL_CMAKE_COMMAND="${CMAKE_COMMAND}"
    ${QUILL_INSTALL_DEFINITIONS})
# The tests run the game of this build with its generated data.
foreach(played Quillmoor quill_assets_data)
    if(TARGET ${played})
        add_dependencies(e2e_game ${played})
    endif()
endforeach()
gtest_discover_tests(e2e_game
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS e2e TIMEOUT 300 RESOURCE_LOCK x_input RUN_SERIAL TRUE
               ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0")
