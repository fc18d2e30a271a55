// mkicons DIR: writes the disk's icon for desktop menus as PNG files,
// DIR/icon_<N>.png for N = 16, 32, 48, 64, 128 and 256, and for the web
// page's manifest, 192 and 512: the 16, 32 and 48 drawn for their size, the
// larger ones the 32 with every pixel a square.
// Transparent where the icon is. DIR must exist. Exit status 1 on any failure,
// 2 on a wrong command line.
#include <png.h>

#include <cstdio>
#include <string>

#include "tools/common/usage.h"
#include "tools/skin/skin_icon.h"

namespace {

bool WritePng(const std::string& path, const IconImage& icon) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(icon.size);
  image.height = static_cast<png_uint_32>(icon.size);
  image.format = PNG_FORMAT_RGBA;
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, icon.rgba.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

constexpr char kUsage[] = "usage: mkicons DIR\n";

}  // namespace

int main(int argc, char** argv) {
  if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
  if (argc != 2 || IsOption(argv[1])) return UsageError(kUsage);
  const std::string dir = argv[1];
  const IconImage drawn32 = IconRgba(MakeIconAt(32));
  const struct {
    int size;
    IconImage image;
  } icons[] = {
      {16, IconRgba(MakeIconAt(16))}, {32, drawn32},  {48, IconRgba(MakeIconAt(48))},
      {64, Enlarge(drawn32, 2)},      {128, Enlarge(drawn32, 4)}, {256, Enlarge(drawn32, 8)},
      {192, Enlarge(drawn32, 6)},     {512, Enlarge(drawn32, 16)},
  };
  for (const auto& icon : icons) {
    const std::string path = dir + "/icon_" + std::to_string(icon.size) + ".png";
    if (icon.image.size != icon.size || !WritePng(path, icon.image)) {
      std::fprintf(stderr, "mkicons: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
