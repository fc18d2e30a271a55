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

# The icon for desktop menus: mkicons draws it as PNG files, one a size of
# the icon theme, transparent around the letters; each is installed under the
# desktop entry's name.
set(VARTOK_ICON_SIZES 16 32 48 64 128 256)
set(VARTOK_ICONS "")
foreach(size ${VARTOK_ICON_SIZES})
  list(APPEND VARTOK_ICONS ${VARTOK_SKIN}/icon_${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${VARTOK_ICONS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VARTOK_SKIN}
  COMMAND mkicons ${VARTOK_SKIN}
  DEPENDS mkicons
  COMMENT "Drawing the menu icons")
add_custom_target(vartok_icons ALL DEPENDS ${VARTOK_ICONS})
foreach(size ${VARTOK_ICON_SIZES})
  install(FILES ${VARTOK_SKIN}/icon_${size}.png DESTINATION share/icons/hicolor/${size}x${size}/apps
          RENAME ${VARTOK_DESKTOP_ID}.png)
endforeach()
