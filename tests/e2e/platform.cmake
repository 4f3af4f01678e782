# The real game program in scratch folders: start-up failures, settings no display can serve,
# window and full screen under the virtual X server, exit codes. Windows are looked at and
# closed through Xlib and boxes answered with Return, so the tests hold the X input lock.
add_executable(e2e_platform ${CMAKE_CURRENT_LIST_DIR}/platform_startup.cpp)
target_link_libraries(e2e_platform PRIVATE quill quill_xtest GTest::gtest GTest::gtest_main)
target_include_directories(e2e_platform PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(e2e_platform PRIVATE QUILL_GAME_DIR="${QUILL_GAME_DIR}")
add_dependencies(e2e_platform Quillmoor)
gtest_discover_tests(e2e_platform
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES LABELS e2e TIMEOUT 300 RESOURCE_LOCK x_input
               ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
