# The model: the table, path search, line check and removal, the score, the high-score table and
# its file. No display, and no OpenGL, OpenAL or SDL linked: the model stands on its own.
quill_test(unit_rules unit
    ${CMAKE_CURRENT_LIST_DIR}/rules_table.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rules_path.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rules_lines.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rules_score.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rules_hiscore.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rules_hiscore_file.cpp
    ${CMAKE_CURRENT_LIST_DIR}/rules_savedgame.cpp
    LIBS quill_rules)
