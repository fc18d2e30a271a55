#include "app/Unit1.h"

#include <cstdlib>
#include <cstring>

#include "pack/qp.h"
#include "playback/audio_library.h"
#include "playback/catalogue.h"
#include "render/font.h"

int8_t CurrentTrack = 0;
uint32_t MusicHandle = 0;
uint8_t PauseFlag = 0;
uint8_t TextureToggle = 0;
int32_t TriggerCount = 0;
int32_t EffectFrame = 0;
uint8_t* MaskBuffer = nullptr;
std::string PackFolder = ".";
TForm1* Form1 = nullptr;

namespace {

enum Kind { kPicture, kHover, kPaintBox };

// The window's design: every control in paint order (later over earlier), with
// its place, size and visibility at start. The twenty meter segments get their
// places from start-up.
struct ControlRow {
  const char* name;
  Kind kind;
  int left, top, width, height;
  bool shown;
  bool hand;
};

const ControlRow kDesign[] = {
    {"Image7", kPicture, 8, 20, 181, 151, false, true},
    {"Image2", kPicture, 0, 20, 8, 151, true, false},
    {"Image3", kPicture, 288, 20, 8, 151, true, false},
    {"Image1", kPicture, 0, 0, 296, 20, true, false},
    {"Image4", kPicture, 0, 171, 296, 34, true, false},
    {"HotImage1", kHover, 6, 189, 19, 10, true, true},
    {"HotImage2", kHover, 57, 189, 19, 10, true, true},
    {"HotImage3", kHover, 28, 189, 11, 10, true, true},
    {"HotImage4", kHover, 42, 189, 11, 10, true, true},
    {"HotImage5", kHover, 251, 7, 11, 10, true, true},
    {"HotImage6", kHover, 279, 7, 11, 10, true, true},
    {"right", kPicture, 0, 0, 6, 8, true, false},  // right1 .. right10
    {"left", kPicture, 0, 0, 6, 8, true, false},   // left1 .. left10
    {"PaintBox1", kPaintBox, 202, 172, 90, 15, true, false},
    {"PaintBox2", kPaintBox, 8, 174, 158, 13, true, false},
    {"PaintBox3", kPaintBox, 8, 6, 210, 13, true, false},
    {"PaintBox4", kPaintBox, 8, 20, 280, 151, true, false},
    {"HotImage7", kHover, 265, 7, 11, 10, true, true},
    {"HotImage8", kHover, 251, 7, 11, 10, false, true},
    {"Image5", kPicture, 106, 190, 5, 5, true, false},
    {"Image6", kPicture, 184, 182, 7, 5, true, false},
    {"PaintBox5", kPaintBox, 188, 20, 100, 151, false, false},
};

TControl* MakeControl(TForm* form, const ControlRow& row, const std::string& name) {
  TControl* control = nullptr;
  switch (row.kind) {
    case kPicture: control = new TImage(form); break;
    case kHover: control = new THotImage(form); break;
    case kPaintBox: control = new TPaintBox(form); break;
  }
  control->SetName(name);
  control->SetBounds(row.left, row.top, row.width, row.height);
  control->SetVisible(row.shown);
  control->SetCursor(row.hand ? crHandPoint : crDefault);
  return control;
}

}  // namespace

TForm1::TForm1() {
  SetCaption("Vartok #1");
  SetClientWidth(296);
  SetClientHeight(205);
  SetPosition(474, 164);

  TControl* made[sizeof kDesign / sizeof kDesign[0]][10] = {};
  int index = 0;
  for (const ControlRow& row : kDesign) {
    if (std::strcmp(row.name, "right") == 0 || std::strcmp(row.name, "left") == 0) {
      for (int i = 0; i < 10; ++i)
        made[index][i] = MakeControl(this, row, row.name + std::to_string(i + 1));
    } else {
      made[index][0] = MakeControl(this, row, row.name);
    }
    ++index;
  }
  Image7 = static_cast<TImage*>(made[0][0]);
  Image2 = static_cast<TImage*>(made[1][0]);
  Image3 = static_cast<TImage*>(made[2][0]);
  Image1 = static_cast<TImage*>(made[3][0]);
  Image4 = static_cast<TImage*>(made[4][0]);
  HotImage1 = static_cast<THotImage*>(made[5][0]);
  HotImage2 = static_cast<THotImage*>(made[6][0]);
  HotImage3 = static_cast<THotImage*>(made[7][0]);
  HotImage4 = static_cast<THotImage*>(made[8][0]);
  HotImage5 = static_cast<THotImage*>(made[9][0]);
  HotImage6 = static_cast<THotImage*>(made[10][0]);
  for (int i = 0; i < 10; ++i) {
    right[i] = static_cast<TImage*>(made[11][i]);
    left[i] = static_cast<TImage*>(made[12][i]);
  }
  PaintBox1 = static_cast<TPaintBox*>(made[13][0]);
  PaintBox2 = static_cast<TPaintBox*>(made[14][0]);
  PaintBox3 = static_cast<TPaintBox*>(made[15][0]);
  PaintBox4 = static_cast<TPaintBox*>(made[16][0]);
  HotImage7 = static_cast<THotImage*>(made[17][0]);
  HotImage8 = static_cast<THotImage*>(made[18][0]);
  Image5 = static_cast<TImage*>(made[19][0]);
  Image6 = static_cast<TImage*>(made[20][0]);
  PaintBox5 = static_cast<TPaintBox*>(made[21][0]);

  OnCreate = [this](TObject* sender) { FormCreate(sender); };
  OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
  HotImage6->OnClick = [this](TObject* sender) { HotImage6Click(sender); };
}

TForm1::~TForm1() {
  // After a failed start-up the library is closed but the teardown never ran:
  // the module buffers still go back.
  ReleaseModules();
  std::free(FontBits);
  FontBits = nullptr;
  std::free(MaskBuffer);
  MaskBuffer = nullptr;
}

void TForm1::Fail(const char* text, const char* caption, bool closeLibrary) {
  ending_ = true;
  ShowMessageBox(text, caption);
  if (closeLibrary) {
    Audio->CloseLibrary();
    libraryClosed_ = true;
  }
  Application->Terminate();
}

// Start-up, in a fixed order; every step that can fail ends it at once.
void TForm1::FormCreate(TObject* /*Sender*/) {
  // Lookup tables come first here once the effect lands.
  FillCatalogueTexts();
  TextureToggle = 0;
  // The credit lines are filled here once the scroller lands.
  TriggerCount = 0;
  EffectFrame = 0;
  // The level meters are placed here once they land.

  if (Audio->QueryVersion() != kAudioLibraryVersion) {
    // The library was never opened: nothing to close.
    Fail("Failed to initialize BASS", "Error!", false);
    return;
  }
  if (Audio->OpenDevice(-1, 44100, 0, nullptr) == 0) {
    Fail("Failed to initialize BASS", "Error!", true);
    return;
  }

  uint8_t* staging = static_cast<uint8_t*>(std::malloc(kStagingBytes));
  qp* pack = new qp((PackFolder + "/data.dat").c_str(), 2);
  for (int row = 0; row < kTrackCount; ++row) {
    if (pack->ReadEntry(Catalogue[row].EntryName, staging, kStagingBytes) == 0) {
      delete pack;
      std::free(staging);
      Fail("Error loading module!", "Error", true);
      return;
    }
    Catalogue[row].ModuleData = static_cast<uint8_t*>(std::malloc(LastSize > 0 ? LastSize : 1));
    Catalogue[row].ModuleSize = static_cast<uint32_t>(LastSize);
    std::memcpy(Catalogue[row].ModuleData, staging, static_cast<size_t>(LastSize));
  }
  std::free(staging);

  // The one failure text serves all three assets, the mask and logo included.
  FontBits = static_cast<uint8_t*>(std::malloc(kFontBytes));
  MaskBuffer = static_cast<uint8_t*>(std::malloc(kMaskBytes));
  uint8_t* logo = static_cast<uint8_t*>(std::malloc(kLogoBytes));
  const bool assets = pack->ReadEntry("font2.raw", FontBits, kFontBytes) != 0 &&
                      pack->ReadEntry("mask.raw", MaskBuffer, kMaskBytes) != 0 &&
                      pack->ReadEntry("logo.tga", logo, kLogoBytes) != 0;
  delete pack;  // closing it removes the expanded pack
  std::free(logo);
  if (!assets) {
    Fail("Error loading font!", "Error", true);
    return;
  }

  MusicHandle = Audio->LoadModule(1, Catalogue[0].ModuleData, 0, Catalogue[0].ModuleSize,
                                  kModuleFlags);
  if (MusicHandle == 0) {
    Fail("Error loading module", "Error!", true);
    return;
  }

  // Textures, surfaces and the first panels are made here once they land.
  Audio->StartOutput();
  Audio->PlayModule(MusicHandle);
  CurrentTrack = 0;
  // The first scroller line and the hidden part's surface follow here.
}

// Stop the sound, close the library, give back the modules: once per run,
// whichever way of ending comes first.
void TForm1::Teardown() {
  // After a failure the application is already ending, and the library is
  // closed or was never opened.
  if (ending_) return;
  ending_ = true;
  ++teardowns_;
  Audio->StopOutput();
  Audio->CloseLibrary();
  libraryClosed_ = true;
  ReleaseModules();
}

// A close request from the system; leaving Action alone ends the application.
void TForm1::FormClose(TObject* /*Sender*/, TCloseAction& /*Action*/) { Teardown(); }

void TForm1::HotImage6Click(TObject* /*Sender*/) {
  Teardown();
  Application->Terminate();
}
