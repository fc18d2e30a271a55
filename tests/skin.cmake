# The skin's pictures as the program embeds them: sizes and depths, the bars'
# colours where panels, meters, triggers and buttons sit, the buttons' hover
# tints and the icon.
vartok_test(skin_test
  SOURCES skin_pictures_test.cpp skin_buttons_test.cpp
  LIBS vartok_skin vartok_platform)
