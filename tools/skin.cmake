# The skin's pictures: mkskin draws every picture of the window into BMP files
# (and previews of the assembled window); embed turns them into the source of
# the library vartok_skin (assets/skin.cmake). Included from
# tools/CMakeLists.txt.
add_executable(mkskin
  ${CMAKE_CURRENT_LIST_DIR}/mkskin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skin_art.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skin_buttons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skin_portrait.cpp
  ${CMAKE_CURRENT_LIST_DIR}/skin_paint.cpp)
# The meters' places and segment pictures: the bottom bar's sockets lie under
# them and the preview lights a few. The program's embedded skin is a library
# of its own (assets/skin.cmake), so this makes no cycle.
target_link_libraries(mkskin PRIVATE vartok_playback vartok_platform)

add_executable(embed ${CMAKE_CURRENT_LIST_DIR}/embed.cpp)
