# The sound library: modules written by the XM writer, played through SDL's
# dummy and disk audio drivers.
vartok_test(audio_soundlib_test SOURCES audio_soundlib_test.cpp LIBS vartok_soundlib vartok_xm)
