# The module writer and the disk's temporary content that mkcontent writes.
vartok_test(xm_writer_test
  SOURCES xm_writer_test.cpp
  LIBS vartok_xm)

vartok_test(xm_playback_test
  SOURCES xm_playback_test.cpp
  LIBS vartok_xm PkgConfig::OPENMPT)

vartok_test(xm_content_test
  SOURCES xm_content_test.cpp
  LIBS vartok_xm vartok_catalogue)
target_compile_definitions(xm_content_test PRIVATE MKCONTENT="$<TARGET_FILE:mkcontent>")
add_dependencies(xm_content_test mkcontent)
