# The skin, drawn at build time into ${CMAKE_BINARY_DIR}/skin (one BMP file a
# picture, pictures.txt listing them, and previews of the window for a person
# to look at: preview.bmp, preview_hidden.bmp, preview_collapsed.bmp), and
# built into the program as the library vartok_skin (platform/embedded.h).
# Included from assets/CMakeLists.txt.
set(VARTOK_SKIN ${CMAKE_BINARY_DIR}/skin)
add_custom_command(
  OUTPUT ${VARTOK_SKIN}/embedded.cpp
  BYPRODUCTS ${VARTOK_SKIN}/pictures.txt ${VARTOK_SKIN}/preview.bmp ${VARTOK_SKIN}/preview_hidden.bmp
             ${VARTOK_SKIN}/preview_collapsed.bmp
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VARTOK_SKIN}
  COMMAND mkskin ${VARTOK_SKIN}
  COMMAND embed ${VARTOK_SKIN}/pictures.txt ${VARTOK_SKIN}/embedded.cpp
  DEPENDS mkskin embed
  COMMENT "Drawing the skin")
add_library(vartok_skin STATIC ${VARTOK_SKIN}/embedded.cpp)
