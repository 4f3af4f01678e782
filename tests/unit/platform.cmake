# The BMP reader, the settings file, the gamma ramp and the extension check: no display.
quill_test(unit_platform unit
    ${CMAKE_CURRENT_LIST_DIR}/platform_bitmap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform_gamma.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform_settings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform_icon.cpp)
