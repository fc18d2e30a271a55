# The disk's art: the font sheet and strip, the mask and logo, and the texts
# (credits and catalogue) against the panels that draw them.
set(VARTOK_FONT_SHEET_DEFINE VARTOK_FONT_SHEET="${CMAKE_SOURCE_DIR}/assets/font.txt")

vartok_test(art_font_test
  SOURCES art_font_test.cpp
  LIBS vartok_art vartok_render)
target_compile_definitions(art_font_test PRIVATE ${VARTOK_FONT_SHEET_DEFINE})

vartok_test(art_picture_test
  SOURCES art_picture_test.cpp
  LIBS vartok_art vartok_tool_files)
target_compile_definitions(art_picture_test PRIVATE ${VARTOK_FONT_SHEET_DEFINE})

vartok_test(art_text_test
  SOURCES art_text_test.cpp
  LIBS vartok_art vartok_playback vartok_render)
target_compile_definitions(art_text_test PRIVATE ${VARTOK_FONT_SHEET_DEFINE})
