# Surfaces, the bitmap-font text routines, the panels and the scroller.
vartok_test(render_text_test
  SOURCES render_text_test.cpp
  LIBS vartok_core)

vartok_test(render_panels_test
  SOURCES render_panels_test.cpp support/form_fixture.cpp support/fake_audio.cpp support/recording_host.cpp
  LIBS vartok_core)
add_dependencies(render_panels_test vartok_data)
