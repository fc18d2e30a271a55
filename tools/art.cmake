# The disk's pictures: the font strip from the glyph sheet, the window mask
# and the logo. Included from tools/CMakeLists.txt.
add_library(vartok_art STATIC ${CMAKE_CURRENT_LIST_DIR}/art.cpp)

# artpreview SHEET DIR: pictures of the font, of every text of the disk in
# its panel and of the logo, for a person to look at.
add_executable(artpreview ${CMAKE_CURRENT_LIST_DIR}/artpreview.cpp)
target_link_libraries(artpreview PRIVATE vartok_art vartok_render vartok_playback)
