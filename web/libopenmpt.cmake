# libopenmpt for the web page's player, compiled from Debian's source package
# by web/libopenmpt/CMakeLists.txt. scripts/web.sh builds it once per source
# version into a cache outside the clone (it takes about as long as the rest
# of the site together) and names the folder here. It stands as the imported
# target vartok_libopenmpt.
set(VARTOK_LIBOPENMPT "" CACHE PATH "libopenmpt for the web page, as scripts/web.sh installs it")
if(NOT EXISTS "${VARTOK_LIBOPENMPT}/lib/libopenmpt.a" OR NOT EXISTS "${VARTOK_LIBOPENMPT}/include/libopenmpt/libopenmpt.h")
  message(FATAL_ERROR "No libopenmpt for the web page in '${VARTOK_LIBOPENMPT}': run scripts/web.sh")
endif()
add_library(vartok_libopenmpt STATIC IMPORTED)
set_target_properties(vartok_libopenmpt PROPERTIES
  IMPORTED_LOCATION ${VARTOK_LIBOPENMPT}/lib/libopenmpt.a
  INTERFACE_INCLUDE_DIRECTORIES ${VARTOK_LIBOPENMPT}/include)
