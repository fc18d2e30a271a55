// Start-up and the two ways of ending, driven headless with the recording
// host and the fake audio library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Unit1.h"
#include "pack/pack_writer.h"
#include "pack/qp.h"
#include "playback/catalogue.h"
#include "render/dib.h"
#include "render/font.h"
#include "support/form_fixture.h"

namespace {

using StartupTest = FormFixture;

std::vector<uint8_t> Bytes(size_t n, uint8_t seed) { return PatternBytes(n, seed); }

TEST_F(StartupTest, AGoodStartPlaysRowZeroWithEveryModuleInMemory) {
  WritePack(DiskEntries());
  // A value other than 0 shows that start-up itself sets the row and does not rely on the initial
  // one.
  CurrentTrack = 5;
  TForm1* form = Start();

  // The version is asked before the device is opened, and the first module is loaded only once the
  // device is open. The checks below index the calls by this order.
  const std::vector<std::string> expected = {"QueryVersion", "OpenDevice", "LoadModule",
                                             "StartOutput", "PlayModule"};
  EXPECT_EQ(Fake().Ops(), expected);
  const std::vector<FakeAudioCall>& calls = Fake().calls;
  EXPECT_EQ(calls[1].a, static_cast<uint32_t>(-1));
  EXPECT_EQ(calls[1].b, 44100u);
  EXPECT_EQ(calls[1].c, 0u);
  EXPECT_EQ(calls[1].data, nullptr);
  // The very address of the catalogue's buffer is passed, so row 0 is played from the memory the
  // pack was read into.
  EXPECT_EQ(calls[2].data, Catalogue[0].ModuleData);
  EXPECT_EQ(calls[2].a, 1u);
  EXPECT_EQ(calls[2].b, 100u);     // the row keeps its module's byte count
  EXPECT_EQ(calls[2].c, 0x206u);
  EXPECT_EQ(calls[4].a, MusicHandle);
  EXPECT_EQ(MusicHandle, 100u);

  EXPECT_EQ(CurrentTrack, 0);
  EXPECT_EQ(PauseFlag, 0);
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_FALSE(app_->Terminated());
  // Entries stand in row order: entry n is the module of row n up to the hidden row 30, then the
  // font at 31 and the mask at 32.
  const std::vector<PackEntry> entries = DiskEntries();
  for (int row = 0; row < kTrackCount; ++row) {
    // Has to stop the test on a mismatch, because memcmp then reads that many bytes from both
    // buffers.
    ASSERT_EQ(Catalogue[row].ModuleSize, entries[row].data.size()) << row;
    EXPECT_EQ(0, std::memcmp(Catalogue[row].ModuleData, entries[row].data.data(),
                             entries[row].data.size()))
        << row;
  }
  EXPECT_EQ(0, std::memcmp(FontBits, entries[31].data.data(), kFontBytes));
  EXPECT_EQ(0, std::memcmp(MaskBuffer, entries[32].data.data(), 7585));
  EXPECT_EQ(form->TeardownCount(), 0);
}

TEST_F(StartupTest, AGoodStartPrintsThePackTranscript) {
  WritePack(DiskEntries());
  Start();
  // Looking up the k-th entry compares names 2k + 1 times.
  std::string expected = "de komprimerar\nskriver datan till tmpfile()\ngjort\nklart\nqp::qp klar\n";
  const std::vector<PackEntry> entries = DiskEntries();
  for (size_t k = 0; k < entries.size(); ++k) {
    const std::string& want = entries[k].name;
    // Each lookup first prints a comparison with an empty name.
    expected += "string1 = " + want + " string2 =\n";
    // Runs up to and including k, as the search ends at the matching entry. Every name passed is
    // printed twice, so entry 0 gives three lines in all and entry 1 gives five.
    for (size_t j = 0; j <= k; ++j) {
      const std::string line = "string1 = " + want + " string2 =" + entries[j].name + "\n";
      expected += line + line;
    }
  }
  EXPECT_EQ(Log(), expected);
}

// One way for start-up to fail: arrange prepares the pack or the fake before Start, and ops is the
// complete list of library calls expected, with the closing call if there is one.
struct FailureCase {
  const char* label;
  // A plain function pointer, so the lambdas given for it can capture nothing and get the running
  // test as their argument.
  void (*arrange)(StartupTest* t);
  const char* text;
  const char* caption;
  std::vector<std::string> ops;
};

// Makes the two pack writers public, because the arrange lambdas are not members of the fixture.
// They receive a StartupTest pointer and cast it to this class to reach them; the cast holds since
// the test body passes itself.
class StartupFailureTest : public StartupTest,
                           public ::testing::WithParamInterface<FailureCase> {
 public:
  using StartupTest::WritePack;
  using StartupTest::WritePackWithout;
};

TEST_P(StartupFailureTest, ShowsItsBoxClosesWhereOpenedAndEnds) {
  const FailureCase& c = GetParam();
  // Must run before Start, which reads the pack and calls the fake.
  c.arrange(this);
  TForm1* form = Start();

  // Stops the test unless there is exactly one box, since the next lines read the first.
  ASSERT_EQ(host_.boxes.size(), 1u);
  EXPECT_EQ(host_.boxes[0].text, c.text);
  EXPECT_EQ(host_.boxes[0].caption, c.caption);
  EXPECT_EQ(Fake().Ops(), c.ops);
  EXPECT_EQ(Fake().callsAfterClose, 0);
  EXPECT_TRUE(app_->Terminated());

  // The loop ends at once and the window never shows; a close request that
  // still arrives calls no audio operation.
  app_->Run();
  EXPECT_EQ(host_.shown, 0);
  form->Close();
  // The same list as before the close request: a library already closed is not closed again, and
  // one never opened is not closed at all.
  EXPECT_EQ(Fake().Ops(), c.ops);
}

// The calls of a start that fails after the version check but before the first load. It also
// covers OpenDevice itself failing, which is still followed by CloseLibrary.
const std::vector<std::string> kClosedAfterOpen = {"QueryVersion", "OpenDevice", "CloseLibrary"};

// The version and device cases arrange no pack, as start-up ends before it needs one. Two boxes
// are nearly alike: a module that cannot be read from the pack gives "Error loading module!" with
// the caption "Error", while one the library refuses gives "Error loading module" with "Error!".
INSTANTIATE_TEST_SUITE_P(
    Failures, StartupFailureTest,
    ::testing::Values(
        FailureCase{"WrongLibraryVersion",
                    [](StartupTest*) { Fake().version = 0x00010002; },
                    "Failed to initialize BASS", "Error!", {"QueryVersion"}},
        FailureCase{"NoSoundDevice", [](StartupTest*) { Fake().openResult = 0; },
                    "Failed to initialize BASS", "Error!", kClosedAfterOpen},
        FailureCase{"FirstModuleMissing",
                    [](StartupTest* t) {
                      // The entry's name is needed here, before Start has run, so the catalogue's
                      // texts are filled in first.
                      FillCatalogueTexts();
                      static_cast<StartupFailureTest*>(t)->WritePackWithout(Catalogue[0].EntryName);
                    },
                    "Error loading module!", "Error", kClosedAfterOpen},
        FailureCase{"HiddenModuleMissing",
                    [](StartupTest* t) {
                      FillCatalogueTexts();
                      // Row 30 is heard only in the hidden part, yet its module is read with the
                      // others, so its absence ends the start too.
                      static_cast<StartupFailureTest*>(t)->WritePackWithout(Catalogue[30].EntryName);
                    },
                    "Error loading module!", "Error", kClosedAfterOpen},
        FailureCase{"ModuleLargerThanItsBuffer",
                    [](StartupTest* t) {
                      std::vector<PackEntry> entries = DiskEntries();
                      // One byte over the limit; a module of exactly kStagingBytes is accepted, as
                      // a later test shows.
                      entries[7].data = Bytes(kStagingBytes + 1, 9);
                      static_cast<StartupFailureTest*>(t)->WritePack(entries);
                    },
                    "Error loading module!", "Error", kClosedAfterOpen},
        FailureCase{"FontMissing",
                    [](StartupTest* t) { static_cast<StartupFailureTest*>(t)->WritePackWithout("font2.raw"); },
                    "Error loading font!", "Error", kClosedAfterOpen},
        FailureCase{"MaskMissing",
                    [](StartupTest* t) { static_cast<StartupFailureTest*>(t)->WritePackWithout("mask.raw"); },
                    "Error loading font!", "Error", kClosedAfterOpen},
        FailureCase{"LogoMissing",
                    [](StartupTest* t) { static_cast<StartupFailureTest*>(t)->WritePackWithout("logo.tga"); },
                    "Error loading font!", "Error", kClosedAfterOpen},
        FailureCase{"FontLargerThanItsBuffer",
                    [](StartupTest* t) {
                      std::vector<PackEntry> entries = DiskEntries();
                      // Entry 31 is the font, again one byte more than its buffer holds.
                      entries[31].data = Bytes(kFontBytes + 1, 9);
                      static_cast<StartupFailureTest*>(t)->WritePack(entries);
                    },
                    "Error loading font!", "Error", kClosedAfterOpen},
        FailureCase{"FirstTrackWillNotLoad",
                    [](StartupTest* t) {
                      // Loads are counted from 0, so this refuses the very first. The pack has to
                      // be complete, or start-up would end before it reached the library's load.
                      Fake().failLoadAt = 0;
                      static_cast<StartupFailureTest*>(t)->WritePack(DiskEntries());
                    },
                    "Error loading module", "Error!",
                    {"QueryVersion", "OpenDevice", "LoadModule", "CloseLibrary"}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.label); });

TEST_F(StartupTest, AModuleOfExactlyTheBufferSizeIsReadWhole) {
  std::vector<PackEntry> entries = DiskEntries();
  entries[3].data = Bytes(kStagingBytes, 4);
  WritePack(entries);
  Start();
  EXPECT_TRUE(host_.boxes.empty());
  // Checked first so that the comparison below covers the full buffer, down to the last byte.
  ASSERT_EQ(Catalogue[3].ModuleSize, kStagingBytes);
  EXPECT_EQ(0, std::memcmp(Catalogue[3].ModuleData, entries[3].data.data(), kStagingBytes));
}

// Only the strip's first row is in the pack: every glyph keeps its top row of
// ink, and the rows the entry does not reach draw nothing (under the
// sanitizers fresh memory is not zero, so a buffer left as it came would ink
// them).
TEST_F(StartupTest, AShortFontDrawsItsMissingRowsAsBackground) {
  std::vector<PackEntry> entries = DiskEntries();
  // A single stride of set bits: the top row of the strip is all ink and the entry ends there.
  entries[31].data.assign(kFontStride, 0xFF);
  WritePack(entries);
  Start();
  ASSERT_TRUE(host_.boxes.empty());

  // The paper is neither the ink nor zero, so a background pixel that was overwritten with either
  // would be seen.
  constexpr uint32_t kPaper = 0x123456, kInk = 0xFFFFFF;
  TDib surface(40, 12);
  for (int i = 0; i < surface.Width * surface.Height; ++i) surface.Bits[i] = kPaper;
  DrawTextLeft("aw*", 0, 1, kInk, &surface, surface.Width, surface.Height);
  for (int y = 0; y < surface.Height; ++y)
    for (int x = 0; x < surface.Width; ++x) {
      // The text is drawn from x 0 and y 1. The "a" is 7 wide and the "w" 10, so ink is expected
      // at x 0 to 16 of row 1 and nowhere else; the "*" leaves none.
      const bool topRowOfAGlyph = y == 1 && x < 7 + 10;
      EXPECT_EQ(surface.Bits[x + surface.Width * y], topRowOfAGlyph ? kInk : kPaper) << x << "," << y;
    }
}

TEST_F(StartupTest, QuitThenCloseTearsDownOnce) {
  WritePack(DiskEntries());
  TForm1* form = Start();
  Fake().calls.clear();

  form->HotImage6->OnClick(form->HotImage6);
  EXPECT_TRUE(app_->Terminated());
  // The second way of ending comes after the first and must add nothing: the calls below appear
  // once and the teardown count stays at 1.
  form->Close();

  const std::vector<std::string> expected = {"StopOutput", "CloseLibrary"};
  EXPECT_EQ(Fake().Ops(), expected);
  EXPECT_EQ(form->TeardownCount(), 1);
  // Teardown lets go of every row's module, the hidden one included.
  for (const TrackRow& row : Catalogue) EXPECT_EQ(row.ModuleData, nullptr);
}

TEST_F(StartupTest, ACloseRequestTearsDownOnceAndEndsTheLoop) {
  WritePack(DiskEntries());
  TForm1* form = Start();
  Fake().calls.clear();

  // The close request arrives through the loop, as the system sends it.
  host_.Queue([](TForm* f) { f->Close(); });
  // Returns because the queued request ends the loop. Here the window has been shown once, unlike
  // after a failed start.
  app_->Run();
  EXPECT_EQ(host_.shown, 1);
  // The reverse of the test above: the quit button comes after the close request and finds the
  // teardown already done.
  form->HotImage6->OnClick(form->HotImage6);

  const std::vector<std::string> expected = {"StopOutput", "CloseLibrary"};
  EXPECT_EQ(Fake().Ops(), expected);
  EXPECT_EQ(form->TeardownCount(), 1);
  EXPECT_EQ(Fake().callsAfterClose, 0);
}

}  // namespace
