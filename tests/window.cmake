# The hover-image control and the main window's layout and chrome.
vartok_test(window_test
  SOURCES window_test.cpp
  LIBS vartok_test_support)

# The program in a real X server, driven with xdotool; the screenshots are
# kept in e2e/ of the build folder.
add_test(NAME WindowEndToEnd.UnderXvfb
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/window_e2e.sh ${VARTOK_OUT}/vartok ${CMAKE_BINARY_DIR}/e2e)
set_tests_properties(WindowEndToEnd.UnderXvfb PROPERTIES TIMEOUT 120)

# A shortened long run: a track change every 5 s for a minute, memory flat.
# The hour: tests/e2e/long_run.sh build/out/vartok 3600
add_test(NAME LongRun.TrackChangeEveryFiveSeconds
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/long_run.sh ${VARTOK_OUT}/vartok 60)
set_tests_properties(LongRun.TrackChangeEveryFiveSeconds PROPERTIES TIMEOUT 180 LABELS soak)

# The window at 2x and 3x under Xvfb, from GDK_SCALE and from Xft.dpi.
add_test(NAME WindowEndToEnd.Scaled
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/e2e/scale_e2e.sh ${VARTOK_OUT}/vartok ${CMAKE_BINARY_DIR}/e2e-scaled)
set_tests_properties(WindowEndToEnd.Scaled PROPERTIES TIMEOUT 180)
