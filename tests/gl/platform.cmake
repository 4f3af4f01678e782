# The platform on real Mesa (offscreen driver or the virtual X server): windows, contexts, messages.
quill_test(gl_platform gl
    ${CMAKE_CURRENT_LIST_DIR}/platform_context.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform_messages.cpp)
