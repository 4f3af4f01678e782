# The shell without a display: the settings file, the options file and the frame timing.
quill_test(unit_shell unit
    ${CMAKE_CURRENT_LIST_DIR}/shell_settings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell_options.cpp
    ${CMAKE_CURRENT_LIST_DIR}/shell_timing.cpp)
