# The rules and the vector math: no display.
quill_test(unit_rules unit
    ${CMAKE_CURRENT_LIST_DIR}/rules_table.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rules_path.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rules_lines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rules_vectormath.cpp)
quill_test(unit_score unit ${CMAKE_CURRENT_LIST_DIR}/rules_score.cpp)
quill_test(unit_timing unit ${CMAKE_CURRENT_LIST_DIR}/shell_timing.cpp)
