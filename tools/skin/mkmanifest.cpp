// mkmanifest FILE: writes the web page's app manifest, which lets a browser
// install the disk as an app of its own: its name, the icon at 192 and 512
// pixels (icon_192.png and icon_512.png beside it, made by mkicons), the
// skin's slate as the theme colour, the page's own background (web/index.html)
// behind the icon while it starts, and a window of its own. Exit status 1 when
// the file cannot be written, 2 on a wrong command line.
#include <cstdio>
#include <string>

#include "tools/common/files.h"
#include "tools/common/usage.h"
#include "tools/skin/skin_art.h"

namespace {

constexpr char kUsage[] = "usage: mkmanifest FILE\n";
constexpr TPixel kPageBackground = 0x202428;

std::string Colour(TPixel rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
  if (argc != 2 || IsOption(argv[1])) return UsageError(kUsage);
  const std::string manifest =
      "{\n"
      "  \"name\": \"Vartok #1\",\n"
      "  \"short_name\": \"Vartok #1\",\n"
      "  \"description\": \"A music disk: thirty tracker songs, a credits scroller and a picture that turns with the music.\",\n"
      "  \"start_url\": \"./\",\n"
      "  \"scope\": \"./\",\n"
      "  \"display\": \"standalone\",\n"
      "  \"theme_color\": \"" + Colour(kRim) + "\",\n"
      "  \"background_color\": \"" + Colour(kPageBackground) + "\",\n"
      "  \"icons\": [\n"
      "    {\"src\": \"icon_192.png\", \"sizes\": \"192x192\", \"type\": \"image/png\"},\n"
      "    {\"src\": \"icon_512.png\", \"sizes\": \"512x512\", \"type\": \"image/png\"}\n"
      "  ]\n"
      "}\n";
  std::string error;
  if (!WriteWholeFile(argv[1], manifest, &error)) {
    std::fprintf(stderr, "mkmanifest: %s\n", error.c_str());
    return kExitFailure;
  }
  return kExitSuccess;
}
