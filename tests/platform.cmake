# The window framework stand-in: bitmaps and pictures, the dirty region, the
# form's logic on a recording host, and one smoke test of the SDL host on the
# dummy driver.
vartok_test(platform_graphics_test SOURCES platform_graphics_test.cpp LIBS vartok_platform)
vartok_test(platform_region_test SOURCES platform_region_test.cpp LIBS vartok_platform)
vartok_test(platform_forms_test SOURCES platform_forms_test.cpp LIBS vartok_recording_host)
vartok_test(platform_sdl_host_test SOURCES platform_sdl_host_test.cpp LIBS vartok_sdl_host)
vartok_test(platform_scale_test SOURCES platform_scale_test.cpp LIBS vartok_recording_host vartok_sdl_host)
