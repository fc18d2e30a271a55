# The module composer: song descriptions in, Extended Module and Impulse
# Tracker files out. Included from tools/CMakeLists.txt.
set(MUSIC ${CMAKE_CURRENT_LIST_DIR})
add_library(vartok_music STATIC
  ${MUSIC}/it_writer.cpp ${MUSIC}/music_theory.cpp ${MUSIC}/song_text.cpp ${MUSIC}/score.cpp
  ${MUSIC}/chip_sounds.cpp ${MUSIC}/melody.cpp ${MUSIC}/parts.cpp ${MUSIC}/composer.cpp ${MUSIC}/songs.cpp)
target_link_libraries(vartok_music PUBLIC vartok_xm vartok_playback)
target_link_libraries(mkcontent PRIVATE vartok_music)

# songinfo [-p] FILE.song|DIR... [-o OUTDIR]: what the composer made of each
# description, with the length and peak level the sound library finds.
add_executable(songinfo ${MUSIC}/songinfo.cpp)
target_link_libraries(songinfo PRIVATE vartok_music PkgConfig::OPENMPT)
