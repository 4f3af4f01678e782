# The ground floor's header-only facts: the font sheet's cells and the reading of UTF-8 texts, the
# player's language.
quill_test(unit_core unit
    ${CMAKE_CURRENT_LIST_DIR}/core_glyphsheet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/core_language.cpp)
