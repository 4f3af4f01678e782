# The asset generator's output: the game's folder as the build leaves it, the files' formats,
# and that the generator writes the same bytes on every run. No display.
quill_test(unit_assets unit
    ${CMAKE_CURRENT_LIST_DIR}/assets_folder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/assets_pictures.cpp
    ${CMAKE_CURRENT_LIST_DIR}/assets_sounds.cpp
    ${CMAKE_CURRENT_LIST_DIR}/assets_tune.cpp
    ${CMAKE_CURRENT_LIST_DIR}/assets_determinism.cpp)
add_dependencies(unit_assets quill_assets_data)
target_compile_definitions(unit_assets PRIVATE
    QUILL_ASSET_GENERATOR="$<TARGET_FILE:quill-assets>"
    QUILL_FONT_BOLD="${QUILL_FONT_BOLD}"
    QUILL_FONT_SERIF_BOLD="${QUILL_FONT_SERIF_BOLD}")
