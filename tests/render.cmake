# Surfaces, the bitmap-font text routines, the panels and the scroller.
vartok_test(render_text_test
  SOURCES render_text_test.cpp
  LIBS vartok_render)

vartok_test(render_panels_test
  SOURCES render_panels_test.cpp
  LIBS vartok_test_support)
add_dependencies(render_panels_test vartok_data)
