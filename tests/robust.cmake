# Robustness: the real program on damaged packs and without a sound device, and
# the sound library on damaged modules. Meant to run under the sanitizers
# (-DVARTOK_SANITIZE=ON), which judge every out-of-bounds access.
vartok_test(robust_program_test SOURCES robust_program_test.cpp
  LIBS vartok_pack vartok_playback)
add_dependencies(robust_program_test vartok vartok_data)

vartok_test(robust_module_test SOURCES robust_module_test.cpp
  LIBS vartok_pack vartok_playback vartok_soundlib)
add_dependencies(robust_module_test vartok_data)
