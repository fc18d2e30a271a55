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
