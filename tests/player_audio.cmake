# The player with the real sound library on the built pack: what the disk
# audio driver writes against libopenmpt's own rendering, and the soak.
vartok_test(player_audio_test
  SOURCES player_audio_test.cpp
  LIBS vartok_test_support vartok_soundlib PkgConfig::OPENMPT)
add_dependencies(player_audio_test vartok_data)

# The soak runs for minutes under the sanitizers: it carries the label "soak"
# (ctest -L soak, or -LE soak to leave it out) and a timeout of its own, so it
# is registered like vartok_test does but with those properties.
add_executable(player_soak_test player_soak_test.cpp)
target_link_libraries(player_soak_test PRIVATE vartok_test_support vartok_soundlib GTest::gtest GTest::gtest_main)
target_include_directories(player_soak_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
set_property(TARGET player_soak_test PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${VARTOK_TEST_ENV})
gtest_discover_tests(player_soak_test DISCOVERY_TIMEOUT 120 PROPERTIES LABELS soak TIMEOUT 600)
add_dependencies(player_soak_test vartok_data)
