# The effect: lookup tables, the generated textures and the rotozoom.
vartok_test(effects_tables_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/effects_tables_test.cpp LIBS vartok_effects)
vartok_test(effects_textures_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/effects_textures_test.cpp LIBS vartok_effects)
vartok_test(effects_rotozoom_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/effects_rotozoom_test.cpp LIBS vartok_effects)
