# Player control, level meters and the hidden part, with the fake audio library.
vartok_test(player_test
  SOURCES player_test.cpp
  LIBS vartok_test_support)
