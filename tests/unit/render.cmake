# The render room without a display: the BMP reader, the gamma ramp and the extension check,
# the vector math.
quill_test(unit_render unit
    ${CMAKE_CURRENT_LIST_DIR}/render_bitmap.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_gamma.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_layout.cpp
    ${CMAKE_CURRENT_LIST_DIR}/render_vectormath.cpp)
