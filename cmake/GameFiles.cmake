# GameFiles.cmake -- the names of the files the game loads from its folder, read from the game's
# own table (game/core/Files.h), so that the generator's outputs, the install rules and the
# tests never keep a list of their own.
#
#   QUILL_DATA_FILES   every name: Tex/*.bmp, snd/*, the two icons (relative to the game folder)
#   QUILL_ICON_FILES   the names outside Tex/ and snd/
set(quill_files_header ${CMAKE_SOURCE_DIR}/game/core/Files.h)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${quill_files_header})
file(STRINGS ${quill_files_header} quill_file_lines REGEX "\"[^\"]+\\.(bmp|wav|mid|png)\"")
set(QUILL_DATA_FILES)
set(QUILL_ICON_FILES)
foreach(line IN LISTS quill_file_lines)
    string(REGEX MATCHALL "\"[^\"]+\\.(bmp|wav|mid|png)\"" names "${line}")
    foreach(name IN LISTS names)
        string(REPLACE "\"" "" name "${name}")
        list(APPEND QUILL_DATA_FILES "${name}")
        if(NOT name MATCHES "^(Tex|snd)/")
            list(APPEND QUILL_ICON_FILES "${name}")
        endif()
    endforeach()
endforeach()
list(LENGTH QUILL_DATA_FILES quill_file_count)
if(quill_file_count LESS 38)
    message(FATAL_ERROR "GameFiles.cmake read only ${quill_file_count} names from ${quill_files_header}")
endif()
