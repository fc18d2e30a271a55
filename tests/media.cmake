# The desktop's media controls: the glue's state and calls on the recording
# host, and the built program driven through a private session bus.
vartok_test(media_controls_test
  SOURCES media_controls_test.cpp
  LIBS vartok_test_support)

vartok_test(media_bus_test
  SOURCES media_bus_test.cpp
  LIBS PkgConfig::SYSTEMD)
target_compile_definitions(media_bus_test PRIVATE VARTOK_DESKTOP_ID="${VARTOK_DESKTOP_ID}")
add_dependencies(media_bus_test vartok vartok_data)
