# The program's start-up and ending, headless.
vartok_test(app_startup_test
  SOURCES app_startup_test.cpp support/fake_audio.cpp support/recording_host.cpp
  LIBS vartok_core)

vartok_test(app_process_test
  SOURCES app_process_test.cpp
  LIBS vartok_catalogue)
add_dependencies(app_process_test vartok vartok_data)
