# The skin's pictures as the program embeds them: sizes and depths, the bars'
# colours where panels, meters, triggers and buttons sit, the buttons' hover
# tints and the icon.
vartok_test(skin_test
  SOURCES skin_pictures_test.cpp skin_buttons_test.cpp
  LIBS vartok_skin vartok_platform)

# embed: the lists of pictures it turns into source and the ones it refuses.
vartok_test(skin_embed_test SOURCES skin_embed_test.cpp)
target_compile_definitions(skin_embed_test PRIVATE EMBED="$<TARGET_FILE:embed>")
add_dependencies(skin_embed_test embed)

# mkicons: the menu icon's PNG files against the embedded icon.
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
vartok_test(skin_icons_test
  SOURCES skin_icons_test.cpp
  LIBS vartok_skin vartok_platform PkgConfig::PNG)
target_compile_definitions(skin_icons_test PRIVATE MKICONS="$<TARGET_FILE:mkicons>")
add_dependencies(skin_icons_test mkicons)
