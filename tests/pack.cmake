# The pack: its reader, its builder and the packing tool.
vartok_test(pack_reader_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pack_reader_test.cpp LIBS vartok_pack)
vartok_test(pack_writer_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pack_writer_test.cpp LIBS vartok_pack)
vartok_test(pack_tool_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/pack_tool_test.cpp LIBS vartok_pack)
target_compile_definitions(pack_tool_test PRIVATE PACKTOOL="$<TARGET_FILE:packtool>")
add_dependencies(pack_tool_test packtool)
