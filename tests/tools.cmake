# The module writer and the disk's content that mkcontent writes.
vartok_test(xm_writer_test
  SOURCES xm_writer_test.cpp
  LIBS vartok_xm)

vartok_test(xm_playback_test
  SOURCES xm_playback_test.cpp
  LIBS vartok_xm PkgConfig::OPENMPT)

vartok_test(xm_content_test
  SOURCES xm_content_test.cpp
  LIBS vartok_xm vartok_playback vartok_music vartok_art)
target_compile_definitions(xm_content_test PRIVATE MKCONTENT="$<TARGET_FILE:mkcontent>"
  VARTOK_SONGS="${CMAKE_CURRENT_LIST_DIR}/../assets/songs"
  VARTOK_FONT_SHEET="${CMAKE_CURRENT_LIST_DIR}/../assets/font.txt")
add_dependencies(xm_content_test mkcontent)

# The tools' whole-file helper.
vartok_test(tool_files_test SOURCES tool_files_test.cpp LIBS vartok_tool_files)
