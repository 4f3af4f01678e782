# Install.cmake -- what `cmake --install` puts where, for players and packagers.
#
#   component   folder                                what
#   programs    <bindir>/quillmoor                    the launcher on the PATH
#               <mandir>/man6/quillmoor.6             its manual page
#               <libexecdir>/quillmoor/               the programs: Quillmoor, videosetup and desktoprestore
#                                                     (which puts the display back after a game that died in
#                                                     full screen)
#               <datadir>/icons/hicolor/<N>x<N>/apps/ the menu icon, named by the application id
#               <datadir>/applications/               the desktop entry
#               <datadir>/metainfo/                   the AppStream description
#               <docdir>/                             README.md, COPYRIGHT (the project's and the fonts'
#                                                     licences) and LICENSE
#   data        <datadir>/quillmoor/                  the generated data, read-only: Tex/, snd/, the icons
#               <localedir>/<language>/LC_MESSAGES/   the catalogues, quillmoor.mo (share/locale, where the
#                                                     programs find them from their own folder)
#
# The catalogues go with the data: like it they are the same on every architecture and shipped
# once, and without them the programs still run, in English. The desktop entry and the AppStream
# file, translated from the same catalogues at build time, go with the programs.
#
# Every file belongs to one of the two components (QUILL_INSTALL_COMPONENTS), so a distribution
# can ship the programs for each architecture and the data (some 9 MB) once, in a package of its
# own: `cmake --install <build> --component programs` and `--component data`. A plain
# `cmake --install` installs both. The README's section for packagers lists the files.
#
# The programs read and write their working directory, so the launcher gives every player a
# folder of their own that links to these installed files (dist/quillmoor.in).
include(${CMAKE_CURRENT_LIST_DIR}/InstallDirs.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/GameFiles.cmake)

# The launcher finds the programs and the data from its own folder, so the same files work
# under any --prefix and DESTDIR; a folder configured as an absolute path is written as is.
function(quill_launcher_path out dir)
    if(IS_ABSOLUTE "${dir}")
        set(path "${dir}")
    elseif(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
        set(path "${CMAKE_INSTALL_PREFIX}/${dir}")
    else()
        file(RELATIVE_PATH path "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${dir}")
    endif()
    # The value sits between single quotes in the shell script.
    string(REPLACE "'" "'\\''" path "${path}")
    set(${out} "${path}" PARENT_SCOPE)
endfunction()
quill_launcher_path(QUILL_LAUNCHER_PROGRAMS "${QUILL_INSTALL_PROGRAMDIR}")
quill_launcher_path(QUILL_LAUNCHER_DATA "${QUILL_INSTALL_DATADIR}")
quill_launcher_path(QUILL_LAUNCHER_LOCALE "${CMAKE_INSTALL_LOCALEDIR}")
string(REPLACE ";" " " QUILL_LAUNCHER_LANGUAGES "${QUILL_LANGUAGES}")
configure_file(${CMAKE_SOURCE_DIR}/dist/quillmoor.in ${CMAKE_BINARY_DIR}/dist/quillmoor @ONLY)
# The manual page carries the version and the date of this release (the AppStream file's
# release entry says the same; the install tests compare them).
configure_file(${CMAKE_SOURCE_DIR}/dist/quillmoor.6.in ${CMAKE_BINARY_DIR}/dist/quillmoor.6 @ONLY)

install(PROGRAMS ${CMAKE_BINARY_DIR}/dist/quillmoor DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
install(FILES ${CMAKE_BINARY_DIR}/dist/quillmoor.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT programs)
install(FILES ${QUILL_TRANSLATED_DESKTOP_ENTRY} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT programs)
install(FILES ${QUILL_TRANSLATED_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT programs)
foreach(language IN LISTS QUILL_LANGUAGES)
    install(FILES ${QUILL_GAME_DIR}/locale/${language}/LC_MESSAGES/quillmoor.mo
            DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES COMPONENT data
            PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/COPYRIGHT ${CMAKE_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)

foreach(program Quillmoor videosetup desktoprestore)
    if(TARGET ${program})
        install(TARGETS ${program} RUNTIME DESTINATION ${QUILL_INSTALL_PROGRAMDIR} COMPONENT programs)
    endif()
endforeach()

# The data comes from the asset generator's output in the game's folder, so it is installed
# once that generator is part of the build; a build that has it but was not built fails to
# install, as a missing program does. The folder's "video.qm" is a developer's own and stays.
get_property(quill_asset_targets DIRECTORY ${CMAKE_SOURCE_DIR}/assets PROPERTY BUILDSYSTEM_TARGETS)
if(quill_asset_targets)
    set(quill_data_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    install(DIRECTORY ${QUILL_GAME_DIR}/Tex ${QUILL_GAME_DIR}/snd
            DESTINATION ${QUILL_INSTALL_DATADIR} COMPONENT data
            FILE_PERMISSIONS ${quill_data_permissions}
            DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set(quill_icons)
    foreach(icon IN LISTS QUILL_ICON_FILES)
        list(APPEND quill_icons ${QUILL_GAME_DIR}/${icon})
    endforeach()
    install(FILES ${quill_icons}
            DESTINATION ${QUILL_INSTALL_DATADIR} COMPONENT data
            PERMISSIONS ${quill_data_permissions})
    # The menu icon in every size the generator draws, under the application's id; the
    # dialog's own icon is private to the game and stays in the data folder.
    foreach(size 16 32 48 64 128 256 512)
        install(FILES ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/quillmoor.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT programs
                PERMISSIONS ${quill_data_permissions}
                RENAME ${QUILL_APP_ID}.png)
    endforeach()
endif()
