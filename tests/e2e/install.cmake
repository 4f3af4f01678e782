# Installation tests: `cmake --install` into temporary prefixes, the launcher, the desktop files.
include(${CMAKE_SOURCE_DIR}/cmake/InstallDirs.cmake)
file(GLOB quill_install_test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/install_*.cpp)
quill_test(e2e_install e2e ${quill_install_test_sources})
target_link_libraries(e2e_install PRIVATE quill_xtest)
target_compile_definitions(e2e_install PRIVATE
    QUILL_CMAKE_COMMAND="${CMAKE_COMMAND}"
    QUILL_APP_ID="${QUILL_APP_ID}"
    QUILL_VERSION="${PROJECT_VERSION}"
    QUILL_RELEASE_DATE="${QUILL_RELEASE_DATE}"
    ${QUILL_INSTALL_DEFINITIONS})
# The tests install this build: building them brings what they install up to date.
foreach(installed Quillmoor videosetup desktoprestore quill_assets_data)
    if(TARGET ${installed})
        add_dependencies(e2e_install ${installed})
    endif()
endforeach()
