# The module composer: the Impulse Tracker writer, the song descriptions and
# what is composed from them, and the disk's 31 songs in two independent
# players (the sound library and libxmp).
pkg_check_modules(XMP REQUIRED IMPORTED_TARGET libxmp)

vartok_test(music_it_writer_test
  SOURCES music_it_writer_test.cpp
  LIBS vartok_music)

vartok_test(music_composer_test
  SOURCES music_composer_test.cpp
  LIBS vartok_music)

vartok_test(music_melody_test
  SOURCES music_melody_test.cpp
  LIBS vartok_music)

vartok_test(music_disk_test
  SOURCES music_disk_test.cpp
  LIBS vartok_music vartok_rendering PkgConfig::OPENMPT PkgConfig::XMP)
target_compile_definitions(music_disk_test PRIVATE VARTOK_SONGS="${CMAKE_CURRENT_LIST_DIR}/../assets/songs"
                                                   VARTOK_CONTENT="${CMAKE_BINARY_DIR}/content")
# It plays the modules the build made and mastered.
add_dependencies(music_disk_test vartok_data)

vartok_test(music_rendering_test
  SOURCES music_rendering_test.cpp
  LIBS vartok_rendering vartok_xm)

vartok_test(music_arrangement_test
  SOURCES music_arrangement_test.cpp
  LIBS vartok_music)

vartok_test(music_sounds_test
  SOURCES music_sounds_test.cpp
  LIBS vartok_music)
target_compile_definitions(music_sounds_test PRIVATE VARTOK_SONGS="${CMAKE_CURRENT_LIST_DIR}/../assets/songs")

# The listening report's figures on small modules, and songreport over the
# modules the build made.
vartok_test(music_analysis_test
  SOURCES music_analysis_test.cpp
  LIBS vartok_analysis vartok_xm)
add_dependencies(music_analysis_test songreport vartok_data)
target_compile_definitions(music_analysis_test PRIVATE VARTOK_SONGS="${CMAKE_CURRENT_LIST_DIR}/../assets/songs"
                           VARTOK_CONTENT="${CMAKE_BINARY_DIR}/content" VARTOK_SONGREPORT="$<TARGET_FILE:songreport>")

vartok_test(music_mastering_test
  SOURCES music_mastering_test.cpp
  LIBS vartok_music)

# The disk's music as the build made it: dynamics, the lead and what the
# songs share, read off the modules.
vartok_test(music_album_test
  SOURCES music_album_test.cpp
  LIBS vartok_analysis Threads::Threads)
target_compile_definitions(music_album_test PRIVATE VARTOK_SONGS="${CMAKE_CURRENT_LIST_DIR}/../assets/songs"
                                                    VARTOK_CONTENT="${CMAKE_BINARY_DIR}/content")
add_dependencies(music_album_test vartok_data)
