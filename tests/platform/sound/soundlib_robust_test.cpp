// The sound library on damaged modules: a thousand copies of the disk's 31
// modules with flipped bytes, cut short or with overwritten header fields. Each
// is either refused (handle 0) or played; the sanitizers judge the rest.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pack/pack_writer.h"
#include "platform/sound/soundlib.h"
#include "playback/audio_library.h"
#include "playback/catalogue.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kCopies = 1000;
// How long each played copy is left to the device: the dummy driver asks for
// 1024 frames about every 23 ms, so every copy that loads is rendered at
// least once (libopenmpt has already parsed it whole while loading).
constexpr auto kPlayTime = std::chrono::milliseconds(24);

// The 31 modules of the built pack, in catalogue order.
std::vector<Bytes> DiskModules() {
  std::vector<Bytes> modules;
  const char* out = std::getenv("VARTOK_OUT");
  if (!out) return modules;
  std::ifstream in(std::string(out) + "/data.dat", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  Bytes inner;
  std::vector<PackEntry> entries;
  if (!ExpandPack(Bytes(text.begin(), text.end()), &inner) || !ListInnerPack(inner, &entries)) return modules;
  FillCatalogueTexts();
  for (const TrackRow& row : Catalogue)
    for (const PackEntry& e : entries)
      if (e.name == row.EntryName) modules.push_back(e.data);
  return modules;
}

// One damaged copy of module, the kind chosen by `kind`.
Bytes Damage(const Bytes& module, int kind, std::mt19937& rng) {
  Bytes copy = module;
  auto pick = [&rng](size_t below) { return std::uniform_int_distribution<size_t>(0, below - 1)(rng); };
  switch (kind) {
    case 0: {  // 1 to 16 bytes flipped anywhere
      const size_t flips = 1 + pick(16);
      for (size_t i = 0; i < flips; ++i) copy[pick(copy.size())] ^= uint8_t(1 + pick(255));
      break;
    }
    case 1:  // cut at any length from 1 byte to one byte short
      copy.resize(1 + pick(copy.size() - 1));
      break;
    default: {  // header fields (counts, lengths, offsets) set to extremes
      const size_t header = std::min<size_t>(copy.size(), 400);
      const size_t fields = 1 + pick(4);
      for (size_t i = 0; i < fields; ++i) {
        const size_t width = size_t(1) << pick(3);  // 1, 2 or 4 bytes
        const size_t at = pick(header);
        const uint8_t fill = pick(3) == 0 ? 0x00 : pick(2) == 0 ? 0xFF : uint8_t(pick(256));
        for (size_t b = 0; b < width && at + b < copy.size(); ++b) copy[at + b] = fill;
      }
      break;
    }
  }
  return copy;
}

TEST(DamagedModuleTest, EveryCopyIsRefusedOrPlayed) {
  const std::vector<Bytes> modules = DiskModules();
  ASSERT_EQ(modules.size(), size_t(kTrackCount)) << "the built pack could not be read";
  const AudioLibrary& audio = SoundLibrary();
  ASSERT_NE(audio.OpenDevice(-1, 44100, 0, nullptr), 0);

  std::mt19937 rng(8);  // fixed: every run damages the same bytes
  int refused = 0, played = 0;
  for (int i = 0; i < kCopies; ++i) {
    const Bytes damaged = Damage(modules[size_t(i) % modules.size()], i % 3, rng);
    // Exactly as many bytes on the heap as the module has, so that a read
    // past its end hits the sanitizer's red zone.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[damaged.size()]);
    std::memcpy(bytes.get(), damaged.data(), damaged.size());

    // A track change's order of calls.
    audio.StopOutput();
    const uint32_t handle = audio.LoadModule(1, bytes.get(), 0, uint32_t(damaged.size()), kModuleFlags);
    if (handle == 0) {
      ++refused;
      continue;
    }
    ++played;
    EXPECT_EQ(audio.StartOutput(), 1);
    EXPECT_EQ(audio.PlayModule(handle), 1) << "copy " << i;
    std::this_thread::sleep_for(kPlayTime);
    audio.ReadLevel(handle);
  }
  audio.StopOutput();
  // Loading releases what is not playing: only the last copy is still held.
  EXPECT_LE(SoundLibraryLoadedModules(), 1);
  audio.CloseLibrary();
  EXPECT_EQ(SoundLibraryLoadedModules(), 0);
  EXPECT_EQ(refused + played, kCopies);
  // Both ways were taken: the damage was neither always harmless nor always fatal.
  EXPECT_GT(refused, 0);
  EXPECT_GT(played, 0);
  std::printf("%d copies played, %d refused\n", played, refused);
}

}  // namespace
