# The asset generator's time, stage by stage: `cmake --build <build> --target bench_assets`.
# It writes into a folder of its own and prints the figures; it never fails a build.
add_custom_target(bench_assets
    COMMAND quill-assets --out ${CMAKE_CURRENT_BINARY_DIR}/assets-bench ${QUILL_ASSET_ARGS}
            --icons ${CMAKE_CURRENT_BINARY_DIR}/assets-bench/icons
            --sheet ${CMAKE_CURRENT_BINARY_DIR}/assets-bench/contact-sheet.png --timings 1
    DEPENDS quill-assets
    COMMENT "Timing the asset generator"
    VERBATIM)
