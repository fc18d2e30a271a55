// Writes the seed packs of the pack reader's fuzz target into a folder: a few
// small packs, each behind the mode byte that fuzz_pack reads first (0 plain,
// 1 compressed).
//   usage: fuzz_pack_seeds DIR
#include <cstdio>
#include <string>
#include <vector>

#include "pack/pack_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Bytes climb by 7 and wrap at 256: Filled(3, 6) gives 6, 13, 20.
Bytes Filled(size_t n, uint8_t first) {
  Bytes b(n);
  for (size_t i = 0; i < n; i++) b[i] = uint8_t(first + i * 7);
  return b;
}

bool Save(const std::string& dir, const char* name, uint8_t mode, const Bytes& pack) {
  std::string path = dir + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fputc(mode, f) != EOF && (pack.empty() || fwrite(pack.data(), 1, pack.size(), f) == pack.size());
  // fclose stands first so that it runs even after a failed write; it also reports buffered bytes
  // that could not be written out.
  return fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: fuzz_pack_seeds DIR\n", stderr);
    return 2;
  }
  const std::string dir = argv[1];
  // Sizes follow the lookups of fuzz_pack: font2.raw and logo.tga fill their buffers exactly,
  // while "a" is answered by the 90-byte ab_1.xm and refused for its capacity of 1.
  const std::vector<PackEntry> disk = {{"ab_1.xm", Filled(90, 1)},
                                       {"font2.raw", Filled(64, 2)},
                                       {"mask.raw", Filled(12, 3)},
                                       {"logo.tga", Filled(16, 4)}};
  // FONT2.RAW answers font2.raw (letters 32 apart) and ab_1.xm.old answers ab_1.xm; the 17 bytes
  // of logo.tga are one too many for its buffer.
  const std::vector<PackEntry> odd = {{"FONT2.RAW", Filled(8, 5)},
                                      {"mask.raw\r", {}},
                                      {std::string(255, 'n'), Filled(3, 6)},
                                      {"ab_1.xm.old", Filled(20, 7)},
                                      {"logo.tga", Filled(17, 8)}};
  Bytes cr = BuildInnerPack(disk);
  // Offset 37 is the signature's last character and 38 its line feed: the line keeps its 39 bytes
  // but no longer equals kPackSignature.
  cr[37] = '\r';
  cr[38] = '\n';
  const Bytes stored = CompressPack(BuildInnerPack(disk));

  // The count of 4 hides the fifth odd entry, logo.tga. The cut pack declares a longer stream than
  // it holds, so nothing is expanded and the signature check refuses it.
  bool ok = Save(dir, "plain-disk", 0, BuildInnerPack(disk)) &&
            Save(dir, "stored-disk", 1, stored) &&
            Save(dir, "plain-odd-names", 0, BuildInnerPack(odd, 4)) &&
            Save(dir, "stored-odd-names", 1, CompressPack(BuildInnerPack(odd))) &&
            Save(dir, "stored-count-0", 1, CompressPack(BuildInnerPack(disk, 0))) &&
            Save(dir, "plain-cr-signature", 0, cr) &&
            Save(dir, "stored-cut", 1, Bytes(stored.begin(), stored.begin() + long(stored.size() / 2)));
  if (!ok) {
    fprintf(stderr, "fuzz_pack_seeds: cannot write into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
