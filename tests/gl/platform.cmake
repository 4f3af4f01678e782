# The platform, start-up and texture tests on real Mesa (offscreen driver or the virtual X server).
quill_test(gl_platform gl
    ${CMAKE_CURRENT_LIST_DIR}/platform_context.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform_texture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform_messages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform_startup.cpp)
