# InstallDirs.cmake -- the installed layout's names, shared by the install rules and their tests.
include(GNUInstallDirs)

set(QUILL_APP_ID io.github.quillmoor.Quillmoor)
set(QUILL_INSTALL_PROGRAMDIR ${CMAKE_INSTALL_LIBEXECDIR}/quillmoor CACHE STRING
    "Where the game and the setup dialog are installed, relative to the prefix or absolute")
set(QUILL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/quillmoor CACHE STRING
    "Where the game's data is installed, relative to the prefix or absolute")
