#include "app/Unit1.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "effects/rotozoom.h"
#include "effects/tables.h"
#include "effects/textures.h"
#include "pack/qp.h"
#include "platform/embedded.h"
#include "playback/audio_library.h"
#include "playback/catalogue.h"
#include "playback/hidden.h"
#include "playback/meters.h"
#include "render/credits.h"
#include "render/font.h"
#include "render/panels.h"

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

// Every picture of the skin by the control that shows it; hover images have a
// second picture, "<name>_hot", shown while the pointer is over them.
struct SkinRow {
  const char* control;
  const char* picture;
};

const SkinRow kSkin[] = {
    {"Image7", "portrait"},   {"Image2", "sidestrip"},    {"Image3", "sidestrip"}, {"Image1", "topbar"},
    {"Image4", "bottombar"},  {"HotImage1", "prev"},      {"HotImage2", "next"},   {"HotImage3", "play"},
    {"HotImage4", "pause"},   {"HotImage5", "collapse"},  {"HotImage6", "quit"},   {"HotImage7", "minimise"},
    {"HotImage8", "expand"},  {"Image5", "trigger1"},     {"Image6", "trigger2"},
};

bool LoadSkinPicture(const std::string& name, TPicture& picture) {
  const EmbeddedPicture* embedded = FindEmbeddedPicture(name.c_str());
  return embedded && picture.LoadFromBmp(embedded->data, embedded->size);
}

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

  // Every picture image sizes itself to its picture but the portrait, whose
  // control shows the picture's left 181 columns.
  for (const SkinRow& row : kSkin) {
    for (TControl* c : Controls()) {
      if (c->Name() != row.control) continue;
      TImage* image = static_cast<TImage*>(c);
      image->SetAutoSize(c != Image7);
      LoadSkinPicture(row.picture, image->Picture);
      if (THotImage* hot = dynamic_cast<THotImage*>(c)) {
        TPicture hover;
        LoadSkinPicture(std::string(row.picture) + "_hot", hover);
        hot->SetHotImage(hover);
        // Written after the picture, as the window's stored form has it: the
        // picture becomes 24 bits per pixel.
        hot->SetBlurSize(1);
      }
    }
  }
  for (int i = 0; i < kMeterSegments; ++i) {
    right[i]->SetAutoSize(true);
    left[i]->SetAutoSize(true);
  }
  TPicture icon;
  if (LoadSkinPicture("icon", icon)) SetIcon(icon.Bitmap());

  OnCreate = [this](TObject* sender) { FormCreate(sender); };
  OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
  HotImage1->OnClick = [this](TObject* sender) { HotImage1Click(sender); };
  HotImage2->OnClick = [this](TObject* sender) { HotImage2Click(sender); };
  HotImage3->OnClick = [this](TObject* sender) { HotImage3Click(sender); };
  HotImage4->OnClick = [this](TObject* sender) { HotImage4Click(sender); };
  HotImage6->OnClick = [this](TObject* sender) { HotImage6Click(sender); };
  Image5->OnClick = [this](TObject* sender) { Image5Click(sender); };
  Image6->OnClick = [this](TObject* sender) { Image6Click(sender); };
  Image7->OnClick = [this](TObject* sender) { Image7Click(sender); };
  HotImage5->OnClick = [this](TObject* sender) { HotImage5Click(sender); };
  HotImage7->OnClick = [this](TObject* sender) { HotImage7Click(sender); };
  HotImage8->OnClick = [this](TObject* sender) { HotImage8Click(sender); };
  for (TImage* bar : {Image1, Image2, Image3, Image4})
    bar->OnMouseMove = [this](TObject* s, TShiftState shift, int x, int y) { Image1MouseMove(s, shift, x, y); };
  PaintBox3->OnMouseMove = [this](TObject* s, TShiftState shift, int x, int y) { PaintBox3MouseMove(s, shift, x, y); };
  PaintBox4->OnMouseMove = [this](TObject* s, TShiftState shift, int x, int y) { PaintBox4MouseMove(s, shift, x, y); };
  for (int i = 0; i < kMeterSegments; ++i) {
    right[i]->Picture.Assign(SegmentPicture(i));
    left[i]->Picture.Assign(SegmentPicture(i));
  }
  PaintBox1->OnPaint = [this](TObject* sender) { PaintBox1Paint(sender); };
  PaintBox2->OnPaint = [this](TObject* sender) { PaintBox2Paint(sender); };
  PaintBox3->OnPaint = [this](TObject* sender) { PaintBox3Paint(sender); };
  PaintBox4->OnPaint = [this](TObject* sender) { PaintBox4Paint(sender); };
  PaintBox5->OnPaint = [this](TObject* sender) { PaintBox5Paint(sender); };

  Timer1 = new TTimer(this);
  Timer1->SetInterval(40);
  Timer1->OnTimer = [this](TObject* sender) { Timer1Timer(sender); };
  scrolltimer = new TTimer(this);
  scrolltimer->SetInterval(2000);
  scrolltimer->OnTimer = [this](TObject* sender) { scrolltimerTimer(sender); };
  effecttimer = new TTimer(this);
  effecttimer->SetInterval(1);
  effecttimer->OnTimer = [this](TObject* sender) { effecttimerTimer(sender); };
}

TForm1::~TForm1() {
  // After a failed start-up the library is closed but the teardown never ran:
  // the module buffers still go back.
  ReleaseModules();
  ReleaseSurfaces();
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
  BuildLookupTables();
  FillCatalogueTexts();
  TextureToggle = 0;
  FillCreditLines();
  TriggerCount = 0;
  CreditIndex = 0;
  EffectFrame = 0;
  PlaceMeters();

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

  GenerateTextures();
  PrepareRotozoomTextures();  // the frame reads padded copies of both
  CreateSurfaces();
  RedrawTrackPanels();
  Audio->StartOutput();
  Audio->PlayModule(MusicHandle);
  CurrentTrack = 0;
  ShowCreditLine();
  CreateHiddenSurface();
}

void TForm1::PlaceMeters() {
  for (int i = 0; i < kMeterSegments; ++i) {
    left[i]->SetLeft(kLeftMeterLeft[i]);
    left[i]->SetTop(kMeterTop);
    right[i]->SetLeft(kRightMeterLeft[i]);
    right[i]->SetTop(kMeterTop);
  }
}

bool TForm1::StartTrack(int row) {
  CurrentTrack = static_cast<int8_t>(row);
  Audio->StopOutput();
  // The module loaded before is dropped, not released by us.
  MusicHandle = Audio->LoadModule(1, Catalogue[row].ModuleData, 0, Catalogue[row].ModuleSize,
                                  kModuleFlags);
  if (MusicHandle == 0) {
    Fail("Error loading module", "Error!", true);
    return false;
  }
  Audio->StartOutput();
  Audio->PlayModule(MusicHandle);
  RedrawTrackPanels();
  PauseFlag = 0;
  return true;
}

void TForm1::HotImage2Click(TObject* /*Sender*/) {
  TextureToggle ^= 1;
  StartTrack(CurrentTrack >= kPlaylistLast ? 0 : CurrentTrack + 1);
}

void TForm1::HotImage1Click(TObject* /*Sender*/) {
  TextureToggle ^= 1;
  StartTrack(CurrentTrack <= 0 ? kPlaylistLast : CurrentTrack - 1);
}

void TForm1::HotImage4Click(TObject* /*Sender*/) {
  Audio->PauseOutput();
  PauseFlag = 1;
}

// Resumes where a pause halted (the module is not reloaded), or, once the two
// triggers have armed it, enters the hidden part.
void TForm1::HotImage3Click(TObject* /*Sender*/) {
  if (TriggerCount == 2) {
    EnterHiddenPart();
    return;
  }
  Audio->StartOutput();
  RedrawTrackPanels();
  PauseFlag = 0;
}

// The triggers arm the hidden part only in order: first Image5, then Image6.
// Nothing lowers the count again.
void TForm1::Image5Click(TObject* /*Sender*/) {
  if (TriggerCount == 0) TriggerCount = 1;
}

void TForm1::Image6Click(TObject* /*Sender*/) {
  if (TriggerCount == 1) TriggerCount = 2;
}

void TForm1::EnterHiddenPart() {
  if (!StartTrack(kHiddenRow)) return;
  Image7->SetVisible(true);
  // The effect stops before its paint box goes, so no frame lands meanwhile.
  effecttimer->SetEnabled(false);
  PaintBox4->SetVisible(false);
  for (THotImage* button : {HotImage4, HotImage3, HotImage2, HotImage1, HotImage5, HotImage6,
                            HotImage7, HotImage8})
    button->SetEnabled(false);
  // Drawn over what is there: the same lines at the same places each visit.
  DrawHiddenText(HiddenSurface);
  TCanvas canvas = PaintBox5->Canvas();
  HiddenSurface->BlitTo(canvas);
  PaintBox5->SetVisible(true);
  PaintBox5->Repaint();
}

// Leaving always plays the first track from its start; the part stays armed.
void TForm1::Image7Click(TObject* /*Sender*/) {
  if (!StartTrack(0)) return;
  Image7->SetVisible(false);
  effecttimer->SetEnabled(true);
  PaintBox4->SetVisible(true);
  for (THotImage* button : {HotImage6, HotImage7, HotImage8, HotImage4, HotImage3, HotImage2,
                            HotImage1, HotImage5})
    button->SetEnabled(true);
  PaintBox5->SetVisible(false);
}

// The stand-in of releasing the mouse capture and sending the window the
// caption-drag message: the window then follows the pointer until the left
// button comes up. Other buttons and keys are ignored.
void TForm1::Image1MouseMove(TObject* /*Sender*/, TShiftState Shift, int /*X*/, int /*Y*/) {
  if (Shift & ssLeft) BeginCaptionDrag();
}

void TForm1::PaintBox3MouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
  Image1MouseMove(Sender, Shift, X, Y);
}

void TForm1::PaintBox4MouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
  Image1MouseMove(Sender, Shift, X, Y);
}

// 152, not 151: the bars are 20 and 34 rows high, so collapsed, the bottom
// bar's top row (rim colour) lands on the top bar's bottom row (the same rim)
// and one rim line shows between them.
constexpr int kFoldDistance = 152;

// Collapse and expand run the same steps in the same order; expanding moves
// down and reverses every visibility and the effect timer. Every move is
// relative, so expanding undoes collapsing exactly.
void TForm1::Fold(int by) {
  const bool expanded = by > 0;
  effecttimer->SetEnabled(expanded);
  Image2->SetVisible(expanded);
  Image3->SetVisible(expanded);
  for (TControl* c : std::initializer_list<TControl*>{Image4, PaintBox1, PaintBox2}) c->SetTop(c->Top() + by);
  PaintBox4->SetVisible(expanded);
  for (TImage* c : left) c->SetTop(c->Top() + by);
  for (TImage* c : right) c->SetTop(c->Top() + by);
  for (TControl* c : std::initializer_list<TControl*>{HotImage1, HotImage2, HotImage3, HotImage4})
    c->SetTop(c->Top() + by);
  HotImage5->SetVisible(expanded);
  HotImage8->SetVisible(!expanded);
  SetClientHeight(ClientHeight() + by);
}

void TForm1::HotImage5Click(TObject* /*Sender*/) { Fold(-kFoldDistance); }
void TForm1::HotImage8Click(TObject* /*Sender*/) { Fold(kFoldDistance); }

// The whole application leaves the screen; restoring it is the system's.
void TForm1::HotImage7Click(TObject* /*Sender*/) { Application->Minimize(); }

// The level gives the zoom, the frame counter the angle; while paused no new
// frame is drawn but the surface is still shown.
void TForm1::effecttimerTimer(TObject* /*Sender*/) {
  if (libraryClosed_) return;
  const uint32_t level = Audio->ReadLevel(MusicHandle);
  RotozoomTick(level, &EffectFrame, PauseFlag, TextureToggle, EffectSurface->Bits);
  TCanvas canvas = PaintBox4->Canvas();
  EffectSurface->BlitTo(canvas);
}

// Every segment's visibility is set on every tick from one reading.
void TForm1::Timer1Timer(TObject* /*Sender*/) {
  if (libraryClosed_) return;
  const uint32_t level = Audio->ReadLevel(MusicHandle);
  const uint32_t l = level & 0xFFFF, r = level >> 16;
  for (int i = 0; i < kMeterSegments; ++i) left[i]->SetVisible(SegmentLit(i, l));
  for (int i = 0; i < kMeterSegments; ++i) right[i]->SetVisible(SegmentLit(i, r));
}

void TForm1::RedrawTrackPanels() {
  const TrackRow& row = Catalogue[CurrentTrack];
  DrawAuthorPanel(row.AuthorLine);
  TCanvas author = PaintBox1->Canvas();
  AuthorSurface->BlitTo(author);
  DrawTitlePanel(row.TitleLine);
  TCanvas title = PaintBox2->Canvas();
  TitleSurface->BlitTo(title);
}

void TForm1::ShowCreditLine() {
  DrawScrollerLine(CreditLines[CreditIndex]);
  TCanvas canvas = PaintBox3->Canvas();
  ScrollerSurface->BlitTo(canvas);
}

// The next credit line every two seconds, blank ones included; after the
// last line the first comes again.
void TForm1::scrolltimerTimer(TObject* /*Sender*/) {
  if (++CreditIndex > kCreditCount - 1) CreditIndex = 0;
  ShowCreditLine();
}

namespace {

// A paint handler copies its surface as it stands; a surface that start-up
// never made (it failed before) shows nothing.
void PaintSurface(const TDib* surface, TPaintBox* box) {
  if (!surface) return;
  TCanvas canvas = box->Canvas();
  surface->BlitTo(canvas);
}

}  // namespace

void TForm1::PaintBox1Paint(TObject* /*Sender*/) { PaintSurface(AuthorSurface, PaintBox1); }
void TForm1::PaintBox2Paint(TObject* /*Sender*/) { PaintSurface(TitleSurface, PaintBox2); }
void TForm1::PaintBox3Paint(TObject* /*Sender*/) { PaintSurface(ScrollerSurface, PaintBox3); }
void TForm1::PaintBox4Paint(TObject* /*Sender*/) { PaintSurface(EffectSurface, PaintBox4); }
void TForm1::PaintBox5Paint(TObject* /*Sender*/) { PaintSurface(HiddenSurface, PaintBox5); }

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
