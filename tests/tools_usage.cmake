# The command line every build-time program and the bench's two keep
# (tools/common/usage.h): --help, and the exit statuses 0, 1 and 2.
vartok_test(tools_usage_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/tools_usage_test.cpp)
set(usage_programs packtool embed mkskin mkicons artpreview mkcontent diskfigures songinfo songreport)
if(VARTOK_BENCH)
  list(APPEND usage_programs first_sound vartok_bench)
endif()
foreach(program IN LISTS usage_programs)
  string(TOUPPER "${program}" name)
  target_compile_definitions(tools_usage_test PRIVATE PROGRAM_${name}="$<TARGET_FILE:${program}>")
endforeach()
add_dependencies(tools_usage_test ${usage_programs})
