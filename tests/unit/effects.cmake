# The overlay's arithmetic: no display.
quill_test(unit_effects unit
    ${CMAKE_CURRENT_LIST_DIR}/effects_overlay.cpp)
