# The platform on real Mesa (offscreen driver or the virtual X server): windows, contexts, messages,
# and the outputs' gamma on private X servers with and without RandR.
quill_test(gl_platform gl
    ${CMAKE_CURRENT_LIST_DIR}/platform_context.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform_messages.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform_gamma.cpp
    ${CMAKE_CURRENT_LIST_DIR}/platform_messagebox.cpp)
target_link_libraries(gl_platform PRIVATE quill_xtest)
