// mkmanifest DISK FILE: writes the web page's app manifest, which lets a
// browser install the disk as an app of its own: the name and the one-line
// summary of the disk in the folder DISK (its disk.txt), the icon at 192 and
// 512 pixels (icon_192.png and icon_512.png beside it, made by mkicons), the
// skin's slate as the theme colour, the page's own background
// (web/index.html) behind the icon while it starts, and a window of its own.
// Exit status 1 when disk.txt cannot be read or the file cannot be written,
// 2 on a wrong command line.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/files.h"
#include "tools/common/usage.h"
#include "tools/disk/disk_text.h"
#include "tools/skin/skin_art.h"

namespace {

constexpr char kUsage[] = "usage: mkmanifest DISK FILE\n";
constexpr TPixel kPageBackground = 0x202428;

std::string Colour(TPixel rgb) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
  return text;
}

// A JSON string: quotes and backslashes escaped, control characters as \u.
std::string Json(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
  if (argc != 3 || IsOption(argv[1]) || IsOption(argv[2])) return UsageError(kUsage);
  std::string text, error;
  const std::string diskFile = std::string(argv[1]) + "/disk.txt";
  if (!ReadWholeFile(diskFile, &text, &error)) {
    std::fprintf(stderr, "mkmanifest: %s\n", error.c_str());
    return kExitFailure;
  }
  DiskText disk;
  std::vector<std::string> problems;
  ReadDiskFields(text, diskFile, &disk, &problems);
  if (disk.name.empty() || disk.summary.empty()) problems.push_back(diskFile + ": no name or no summary line");
  if (!problems.empty()) {
    for (const std::string& p : problems) std::fprintf(stderr, "mkmanifest: %s\n", p.c_str());
    return kExitFailure;
  }
  const std::string manifest =
      "{\n"
      "  \"name\": " + Json(disk.name) + ",\n"
      "  \"short_name\": " + Json(disk.name) + ",\n"
      "  \"description\": " + Json(disk.summary) + ",\n"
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
  if (!WriteWholeFile(argv[2], manifest, &error)) {
    std::fprintf(stderr, "mkmanifest: %s\n", error.c_str());
    return kExitFailure;
  }
  return kExitSuccess;
}
