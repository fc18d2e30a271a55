# zlib for the web page, compiled from Debian's source package (scripts/web.sh
# fetches it with `apt-get source zlib` into build-web/zlib-source/), so the
# pack reader calls the same uncompress as on the desktop, at once and
# without a port downloaded at build time. It stands in for find_package(ZLIB):
# the target ZLIB::ZLIB, the library alone (no gz* files: the program reads
# and writes no gzip stream).
file(GLOB VARTOK_ZLIB_FOUND LIST_DIRECTORIES true ${CMAKE_BINARY_DIR}/zlib-source/zlib-*)
list(SORT VARTOK_ZLIB_FOUND)
list(POP_BACK VARTOK_ZLIB_FOUND VARTOK_ZLIB_NEWEST)
set(VARTOK_ZLIB_SOURCE "${VARTOK_ZLIB_NEWEST}" CACHE PATH "Debian's zlib source, unpacked by apt-get source")
if(NOT EXISTS "${VARTOK_ZLIB_SOURCE}/zlib.h")
  message(FATAL_ERROR "No zlib source in '${VARTOK_ZLIB_SOURCE}': run scripts/web.sh, or "
                      "apt-get source zlib in ${CMAKE_BINARY_DIR}/zlib-source")
endif()
add_library(vartok_zlib STATIC
  ${VARTOK_ZLIB_SOURCE}/adler32.c ${VARTOK_ZLIB_SOURCE}/compress.c ${VARTOK_ZLIB_SOURCE}/crc32.c
  ${VARTOK_ZLIB_SOURCE}/deflate.c ${VARTOK_ZLIB_SOURCE}/inffast.c ${VARTOK_ZLIB_SOURCE}/inflate.c
  ${VARTOK_ZLIB_SOURCE}/inftrees.c ${VARTOK_ZLIB_SOURCE}/trees.c ${VARTOK_ZLIB_SOURCE}/uncompr.c
  ${VARTOK_ZLIB_SOURCE}/zutil.c)
# Its own code, its own warnings: only ours are held to -Wall -Wextra.
target_compile_options(vartok_zlib PRIVATE -w)
target_include_directories(vartok_zlib SYSTEM PUBLIC ${VARTOK_ZLIB_SOURCE})
add_library(ZLIB::ZLIB ALIAS vartok_zlib)
