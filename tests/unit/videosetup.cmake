# The setup dialog's decisions: no display. The dialog links nothing of the game, so its
# tests link only the dialog's own library.
add_executable(unit_videosetup ${CMAKE_CURRENT_LIST_DIR}/videosetup_choices.cpp)
target_link_libraries(unit_videosetup PRIVATE videosetup_choices GTest::gtest GTest::gtest_main)
gtest_discover_tests(unit_videosetup
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS unit TIMEOUT 300
               ENVIRONMENT "ASAN_OPTIONS=detect_leaks=1")
