# The disk's fields for the build's own texts (the package, the desktop entry,
# the AppStream metadata, the manual page): each "key value" line of
# assets/disk/disk.txt as VARTOK_DISK_<KEY> (upper case, '-' as '_'; the
# songs are not among them), read
# when the build is configured. mkdisk (tools/disk) reads the same file for
# what the program compiles in and checks it line by line.
set(VARTOK_DISK_FOLDER ${CMAKE_CURRENT_LIST_DIR})
file(STRINGS ${VARTOK_DISK_FOLDER}/disk.txt lines ENCODING UTF-8)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VARTOK_DISK_FOLDER}/disk.txt)
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*([a-z-]+)[ \t]+(.*[^ \t])[ \t]*$")
    set(value "${CMAKE_MATCH_2}")
    string(TOUPPER "${CMAKE_MATCH_1}" key)
    string(REPLACE "-" "_" key "${key}")
    if(NOT key MATCHES "^(SONG|HIDDEN)$")
      set(VARTOK_DISK_${key} "${value}")
    endif()
  endif()
endforeach()
