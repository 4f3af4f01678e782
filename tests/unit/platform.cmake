# The platform without a display: the window class and its icon, the desktop's state file.
quill_test(unit_platform unit
    ${CMAKE_CURRENT_LIST_DIR}/platform_icon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform_desktop.cpp)
