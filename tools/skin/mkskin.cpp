// mkskin DIR: draws the skin's pictures and writes each as DIR/<name>.bmp,
// the list of them in DIR/pictures.txt (one name a line, the order the
// program embeds them in), and for a person to look at the whole window
// assembled, DIR/preview.bmp, its hidden-part view DIR/preview_hidden.bmp and
// its collapsed view DIR/preview_collapsed.bmp.
// DIR must exist. Exit status 1 on any failure, 2 on a wrong command line.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/files.h"
#include "tools/common/usage.h"
#include "tools/skin/skin_art.h"

namespace {

constexpr char kUsage[] = "usage: mkskin DIR\n";

}  // namespace

int main(int argc, char** argv) {
  if (HelpAsked(argc, argv)) return PrintHelp(kUsage);
  if (argc != 2 || IsOption(argv[1])) return UsageError(kUsage);
  const std::string dir = argv[1];
  std::string list;
  for (const SkinPicture& p : MakeSkinPictures()) {
    if (!WriteWholeFile(dir + "/" + p.name + ".bmp", p.bitmap.SaveToBmp())) {
      std::fprintf(stderr, "mkskin: cannot write %s/%s.bmp\n", dir.c_str(), p.name.c_str());
      return 1;
    }
    list += p.name + "\n";
  }
  if (!WriteWholeFile(dir + "/preview.bmp", MakeWindowPreview(kPreviewMain).SaveToBmp()) ||
      !WriteWholeFile(dir + "/preview_hidden.bmp", MakeWindowPreview(kPreviewHidden).SaveToBmp()) ||
      !WriteWholeFile(dir + "/preview_collapsed.bmp", MakeWindowPreview(kPreviewCollapsed).SaveToBmp()) ||
      !WriteWholeFile(dir + "/pictures.txt", list)) {
    std::fprintf(stderr, "mkskin: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
