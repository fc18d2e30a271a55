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

# The menu icon: the skin's icon as an XPM, magenta left transparent. mkskin
# writes icon.bmp in the same run that makes embedded.cpp.
add_custom_command(
  OUTPUT ${VARTOK_SKIN}/vartok.xpm
  COMMAND ${CMAKE_COMMAND} -DBMP=${VARTOK_SKIN}/icon.bmp -DXPM=${VARTOK_SKIN}/vartok.xpm
          -P ${CMAKE_SOURCE_DIR}/app/icon_xpm.cmake
  DEPENDS ${VARTOK_SKIN}/embedded.cpp ${CMAKE_SOURCE_DIR}/app/icon_xpm.cmake
  COMMENT "Making the menu icon")
add_custom_target(vartok_icon ALL DEPENDS ${VARTOK_SKIN}/vartok.xpm)
install(FILES ${VARTOK_SKIN}/vartok.xpm DESTINATION share/icons/hicolor/32x32/apps)
install(FILES ${VARTOK_SKIN}/vartok.xpm DESTINATION share/pixmaps)
