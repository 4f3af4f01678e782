# The platform without a display: the window class and its icon.
quill_test(unit_platform unit
    ${CMAKE_CURRENT_LIST_DIR}/platform_icon.cpp)
