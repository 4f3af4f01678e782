# InstallDirs.cmake -- the installed layout's names, shared by the install rules and their tests.
include(GNUInstallDirs)
# The documents under the launcher's name, share/doc/quillmoor, unless the packager names
# another folder.
if("$CACHE{CMAKE_INSTALL_DOCDIR}" STREQUAL "")
    set(CMAKE_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/quillmoor)
    GNUInstallDirs_get_absolute_install_dir(CMAKE_INSTALL_FULL_DOCDIR CMAKE_INSTALL_DOCDIR DOCDIR)
endif()

# The application id, read from the game's own header (game/core/AppId.h), which the windows
# of the game and the dialog carry as their class.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../game/core/AppId.h quill_app_id_line
     REGEX "^#define QUILL_APPLICATION_ID \"[^\"]+\"")
string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" QUILL_APP_ID "${quill_app_id_line}")
if(NOT QUILL_APP_ID MATCHES "^[a-z]+\\.[A-Za-z0-9_.]+$")
    message(FATAL_ERROR "InstallDirs.cmake found no application id in game/core/AppId.h")
endif()
set(QUILL_INSTALL_PROGRAMDIR ${CMAKE_INSTALL_LIBEXECDIR}/quillmoor CACHE STRING
    "Where the game and the setup dialog are installed, relative to the prefix or absolute")
set(QUILL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/quillmoor CACHE STRING
    "Where the game's data is installed, relative to the prefix or absolute")
# Where the installed programs find the catalogues (share/locale): the path from their folder,
# so that a staged or moved tree finds its own; absolute where either folder is configured so.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LOCALEDIR}")
    set(QUILL_LOCALE_FROM_PROGRAMS "${CMAKE_INSTALL_LOCALEDIR}")
elseif(IS_ABSOLUTE "${QUILL_INSTALL_PROGRAMDIR}")
    set(QUILL_LOCALE_FROM_PROGRAMS "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LOCALEDIR}")
else()
    file(RELATIVE_PATH QUILL_LOCALE_FROM_PROGRAMS "/prefix/${QUILL_INSTALL_PROGRAMDIR}" "/prefix/${CMAKE_INSTALL_LOCALEDIR}")
endif()

# The install components (cmake/Install.cmake puts every file into one of them): the programs with
# what a desktop and `man` find of them, and the game's generated data.
set(QUILL_INSTALL_COMPONENTS programs data)

# The same facts as compile definitions, for the tests that install this build or read its layout.
string(REPLACE ";" " " quill_install_component_words "${QUILL_INSTALL_COMPONENTS}")
set(QUILL_INSTALL_DEFINITIONS
    QUILL_INSTALL_BINDIR="${CMAKE_INSTALL_BINDIR}"
    QUILL_INSTALL_PROGRAMDIR="${QUILL_INSTALL_PROGRAMDIR}"
    QUILL_INSTALL_DATADIR="${QUILL_INSTALL_DATADIR}"
    QUILL_INSTALL_SHAREDIR="${CMAKE_INSTALL_DATADIR}"
    QUILL_INSTALL_MANDIR="${CMAKE_INSTALL_MANDIR}"
    QUILL_INSTALL_LOCALEDIR="${CMAKE_INSTALL_LOCALEDIR}"
    QUILL_INSTALL_DOCDIR="${CMAKE_INSTALL_DOCDIR}"
    QUILL_INSTALL_COMPONENTS="${quill_install_component_words}")
