# Player control, level meters and the hidden part, with the fake audio library.
vartok_test(player_test
  SOURCES player_test.cpp support/form_fixture.cpp support/fake_audio.cpp support/recording_host.cpp
  LIBS vartok_core)
