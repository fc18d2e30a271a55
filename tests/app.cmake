# The program's start-up and ending, headless.
vartok_test(app_startup_test
  SOURCES app_startup_test.cpp
  LIBS vartok_test_support)

vartok_test(app_process_test
  SOURCES app_process_test.cpp
  LIBS vartok_playback)
add_dependencies(app_process_test vartok vartok_data)

# cmake --install puts the program and its pack side by side, with a link in bin.
set(VARTOK_INSTALL_CHECK ${CMAKE_BINARY_DIR}/install-check)
add_test(NAME Install.PutsProgramAndPackSideBySide
  COMMAND sh -c "rm -rf '${VARTOK_INSTALL_CHECK}' && \
    '${CMAKE_COMMAND}' --install '${CMAKE_BINARY_DIR}' --prefix '${VARTOK_INSTALL_CHECK}' >/dev/null && \
    test -x '${VARTOK_INSTALL_CHECK}/lib/vartok/vartok' && \
    test -f '${VARTOK_INSTALL_CHECK}/lib/vartok/data.dat' && \
    test \"$(readlink -f '${VARTOK_INSTALL_CHECK}/bin/vartok')\" = '${VARTOK_INSTALL_CHECK}/lib/vartok/vartok'")
