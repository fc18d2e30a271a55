#include "app/Unit1.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "app/actions.h"
#include "assets/skin/embedded.h"
#include "effects/rotozoom.h"
#include "effects/tables.h"
#include "effects/textures.h"
#include "framework/host.h"
#include "pack/disk_entries.h"
#include "pack/qp.h"
#include "playback/audio_library.h"
#include "playback/catalogue.h"
#include "playback/hidden.h"
#include "playback/meters.h"
#include "render/credits.h"
#include "render/design.h"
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

using Handler = void (TForm1::*)(TObject* Sender);
using MoveHandler = void (TForm1::*)(TObject* Sender, TShiftState Shift, int X, int Y);
using Segments = TImage* (TForm1::*)[kMeterSegments];

// One control of the window's design: the member of TForm1 it fills (exactly
// one of image, hot, box and segments), its place, size and visibility at
// start, its skin picture and the handlers it binds. A hover image also
// shows "<picture>_hot" while the pointer is over it.
struct ControlRow {
  const char* name;
  TImage* TForm1::*image;
  THotImage* TForm1::*hot;
  TPaintBox* TForm1::*box;
  Segments segments;  // ten pictures, <name>1 .. <name>10
  DesignRect bounds;
  bool shown;
  bool hand;
  bool autoSize;  // a picture image sizes itself to its picture
  const char* picture;
  Handler onClick;
  MoveHandler onMouseMove;
  Handler onPaint;
};

constexpr ControlRow Picture(const char* name, TImage* TForm1::*member, DesignRect b, const char* picture,
                             MoveHandler onMouseMove = nullptr) {
  return {name, member, nullptr, nullptr, nullptr, b, true, false, true, picture, nullptr, onMouseMove, nullptr};
}

constexpr ControlRow Hover(const char* name, THotImage* TForm1::*member, DesignRect b, bool shown,
                           const char* picture, Handler onClick) {
  return {name, nullptr, member, nullptr, nullptr, b, shown, true, true, picture, onClick, nullptr, nullptr};
}

constexpr ControlRow Box(const char* name, TPaintBox* TForm1::*member, DesignRect b, bool shown, Handler onPaint,
                         MoveHandler onMouseMove = nullptr) {
  return {name, nullptr, nullptr, member, nullptr, b, shown, false, false, nullptr, nullptr, onMouseMove, onPaint};
}

// The meter segments get their places from start-up and their pictures from
// the meters.
constexpr ControlRow MeterSegments(const char* name, Segments member) {
  return {name, nullptr, nullptr, nullptr, member, {0, 0, 6, 8}, true, false, true, nullptr, nullptr, nullptr,
          nullptr};
}

// The window's design: every control in paint order (later over earlier).
// The portrait shows its picture's left 181 columns, so it keeps its size;
// the four bars drag the window with the same handler.
constexpr ControlRow kDesign[] = {
    {"Image7", &TForm1::Image7, nullptr, nullptr, nullptr, kPortrait, false, true, false, "portrait",
     &TForm1::Image7Click, nullptr, nullptr},
    Picture("Image2", &TForm1::Image2, kLeftStrip, "sidestrip", &TForm1::Image1MouseMove),
    Picture("Image3", &TForm1::Image3, kRightStrip, "sidestrip", &TForm1::Image1MouseMove),
    Picture("Image1", &TForm1::Image1, kTopBar, "topbar", &TForm1::Image1MouseMove),
    Picture("Image4", &TForm1::Image4, kBottomBar, "bottombar", &TForm1::Image1MouseMove),
    Hover("HotImage1", &TForm1::HotImage1, kPreviousButton, true, "prev", &TForm1::HotImage1Click),
    Hover("HotImage2", &TForm1::HotImage2, kNextButton, true, "next", &TForm1::HotImage2Click),
    Hover("HotImage3", &TForm1::HotImage3, kPlayButton, true, "play", &TForm1::HotImage3Click),
    Hover("HotImage4", &TForm1::HotImage4, kPauseButton, true, "pause", &TForm1::HotImage4Click),
    Hover("HotImage5", &TForm1::HotImage5, kCollapseButton, true, "collapse", &TForm1::HotImage5Click),
    Hover("HotImage6", &TForm1::HotImage6, kQuitButton, true, "quit", &TForm1::HotImage6Click),
    MeterSegments("right", &TForm1::right),
    MeterSegments("left", &TForm1::left),
    Box("PaintBox1", &TForm1::PaintBox1, kAuthorPanel, true, &TForm1::PaintBox1Paint),
    Box("PaintBox2", &TForm1::PaintBox2, kTitlePanel, true, &TForm1::PaintBox2Paint),
    Box("PaintBox3", &TForm1::PaintBox3, kScrollerPanel, true, &TForm1::PaintBox3Paint, &TForm1::PaintBox3MouseMove),
    Box("PaintBox4", &TForm1::PaintBox4, kMainView, true, &TForm1::PaintBox4Paint, &TForm1::PaintBox4MouseMove),
    Hover("HotImage7", &TForm1::HotImage7, kMinimiseButton, true, "minimise", &TForm1::HotImage7Click),
    Hover("HotImage8", &TForm1::HotImage8, kExpandButton, false, "expand", &TForm1::HotImage8Click),
    {"Image5", &TForm1::Image5, nullptr, nullptr, nullptr, kTrigger1, true, false, true, "trigger1",
     &TForm1::Image5Click, nullptr, nullptr},
    {"Image6", &TForm1::Image6, nullptr, nullptr, nullptr, kTrigger2, true, false, true, "trigger2",
     &TForm1::Image6Click, nullptr, nullptr},
    Box("PaintBox5", &TForm1::PaintBox5, kHiddenPanel, false, &TForm1::PaintBox5Paint),
};

// The three timers: what they fill, their interval in ms, their handler and
// how they catch up on the ticks they missed while the window was unseen
// (null: one tick, which shows what is now). Each only draws, so none ticks
// while the window cannot be seen.
using CatchUpHandler = void (TForm1::*)(TObject* Sender, unsigned missed);
struct TimerRow {
  TTimer* TForm1::*timer;
  uint32_t interval;
  Handler onTimer;
  CatchUpHandler onCatchUp;
};

constexpr TimerRow kTimers[] = {
    {&TForm1::Timer1, 40, &TForm1::Timer1Timer, nullptr},                                // level meters
    {&TForm1::scrolltimer, 2000, &TForm1::scrolltimerTimer, &TForm1::scrolltimerCatchUp},  // credits scroller
    {&TForm1::effecttimer, 1, &TForm1::effecttimerTimer, &TForm1::effecttimerCatchUp},     // rotozoom frame
};

bool LoadSkinPicture(const std::string& name, TPicture& picture) {
  const EmbeddedPicture* embedded = FindEmbeddedPicture(name.c_str());
  return embedded && picture.LoadFromBmp(embedded->data, embedded->size);
}

void Place(TControl* control, const ControlRow& row, const std::string& name) {
  control->SetName(name);
  control->SetBounds(row.bounds.left, row.bounds.top, row.bounds.width, row.bounds.height);
  control->SetVisible(row.shown);
  control->SetCursor(row.hand ? crHandPoint : crDefault);
}

// The row's picture, and for a hover image its hover picture.
void Dress(TImage* image, const ControlRow& row) {
  image->SetAutoSize(row.autoSize);
  if (!row.picture) return;
  LoadSkinPicture(row.picture, image->Picture);
  if (THotImage* hot = dynamic_cast<THotImage*>(image)) {
    TPicture hover;
    LoadSkinPicture(std::string(row.picture) + "_hot", hover);
    hot->SetHotImage(hover);
    // Written after the picture, as the window's stored form has it: the
    // picture becomes 24 bits per pixel.
    hot->SetBlurSize(1);
  }
}

}  // namespace

TForm1::TForm1() {
  SetCaption(kDiskName);
  SetClientWidth(kDesignWidth);
  SetClientHeight(kDesignHeight);
  SetPosition(474, 164);

  for (const ControlRow& row : kDesign) {
    if (row.segments) {
      for (int i = 0; i < kMeterSegments; ++i) {
        TImage* segment = new TImage(this);
        Place(segment, row, row.name + std::to_string(i + 1));
        (this->*row.segments)[i] = segment;
      }
      continue;
    }
    TControl* control = nullptr;
    if (row.image) control = this->*row.image = new TImage(this);
    if (row.hot) control = this->*row.hot = new THotImage(this);
    if (row.box) control = this->*row.box = new TPaintBox(this);
    Place(control, row, row.name);
  }

  for (const ControlRow& row : kDesign) {
    TImage* image = row.image ? this->*row.image : row.hot ? this->*row.hot : nullptr;
    if (image) Dress(image, row);
  }
  for (const ControlRow& row : kDesign) {
    if (!row.segments) continue;
    for (int i = 0; i < kMeterSegments; ++i) {
      TImage* segment = (this->*row.segments)[i];
      segment->SetAutoSize(row.autoSize);
      segment->Picture.Assign(SegmentPicture(i));
    }
  }
  TPicture icon;
  if (LoadSkinPicture("icon", icon)) SetIcon(icon.Bitmap());

  OnCreate = [this](TObject* sender) { FormCreate(sender); };
  OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
  OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) { FormKeyDown(sender, key, shift); };
  auto controlOf = [this](const ControlRow& row) -> TControl* {
    if (row.image) return this->*row.image;
    if (row.hot) return this->*row.hot;
    if (row.box) return this->*row.box;
    return nullptr;
  };
  for (const ControlRow& row : kDesign) {
    TControl* control = controlOf(row);
    if (!control) continue;
    if (Handler h = row.onClick) control->OnClick = [this, h](TObject* sender) { (this->*h)(sender); };
    if (MoveHandler h = row.onMouseMove)
      control->OnMouseMove = [this, h](TObject* sender, TShiftState shift, int x, int y) {
        (this->*h)(sender, shift, x, y);
      };
    if (Handler h = row.onPaint) (this->*row.box)->OnPaint = [this, h](TObject* sender) { (this->*h)(sender); };
  }

  for (const TimerRow& row : kTimers) {
    TTimer* timer = this->*row.timer = new TTimer(this);
    timer->SetInterval(row.interval);
    const Handler h = row.onTimer;
    timer->OnTimer = [this, h](TObject* sender) { (this->*h)(sender); };
    timer->SetDrawsOnly(true);
    if (const CatchUpHandler c = row.onCatchUp)
      timer->OnCatchUp = [this, c](TObject* sender, unsigned missed) { (this->*c)(sender, missed); };
  }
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
  // Cleared first: a font entry shorter than the strip leaves the rest
  // background, which the glyph plotters read as no ink.
  FontBits = static_cast<uint8_t*>(std::calloc(kFontBytes, 1));
  MaskBuffer = static_cast<uint8_t*>(std::malloc(kMaskBytes));
  uint8_t* logo = static_cast<uint8_t*>(std::malloc(kLogoBytes));
  const bool assets = pack->ReadEntry(kFontEntry, FontBits, kFontBytes) != 0 &&
                      pack->ReadEntry(kMaskEntry, MaskBuffer, kMaskBytes) != 0 &&
                      pack->ReadEntry(kLogoEntry, logo, kLogoBytes) != 0;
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
// frame is drawn but the surface is still shown. Off the screen (minimised
// or hidden) the counter turns on as it would, but no frame is drawn that
// nobody sees: the first tick back on the screen draws where it stands.
void TForm1::effecttimerTimer(TObject* /*Sender*/) {
  if (libraryClosed_) return;
  const uint32_t level = Audio->ReadLevel(MusicHandle);
  const uint8_t still = OnScreen() ? PauseFlag : 1;
  RotozoomTick(level, &EffectFrame, still, TextureToggle, EffectSurface->Bits);
  if (!OnScreen()) return;
  TCanvas canvas = PaintBox4->Canvas();
  EffectSurface->BlitTo(canvas);
}

// Back from unseen: the counter stands where the ticks it missed would have
// left it (an unseen tick drew nothing), and the last one draws.
void TForm1::effecttimerCatchUp(TObject* Sender, unsigned missed) {
  if (libraryClosed_) return;
  EffectFrame = static_cast<int32_t>(static_cast<uint32_t>(EffectFrame) + (missed - 1u));
  effecttimerTimer(Sender);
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
  DrawAuthorPanel(AuthorSurface, row.AuthorLine);
  TCanvas author = PaintBox1->Canvas();
  AuthorSurface->BlitTo(author);
  DrawTitlePanel(TitleSurface, row.TitleLine);
  TCanvas title = PaintBox2->Canvas();
  TitleSurface->BlitTo(title);
}

void TForm1::ShowCreditLine() {
  DrawScrollerLine(ScrollerSurface, CreditLines[CreditIndex]);
  TCanvas canvas = PaintBox3->Canvas();
  ScrollerSurface->BlitTo(canvas);
}

// The next credit line every two seconds, blank ones included; after the
// last line the first comes again.
void TForm1::scrolltimerTimer(TObject* /*Sender*/) {
  if (++CreditIndex > kCreditCount - 1) CreditIndex = 0;
  ShowCreditLine();
}

// Back from unseen: the line it would show had it ticked all along.
void TForm1::scrolltimerCatchUp(TObject* /*Sender*/, unsigned missed) {
  CreditIndex = static_cast<int32_t>((static_cast<uint64_t>(CreditIndex) + missed) % kCreditCount);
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

void TForm1::FormKeyDown(TObject* /*Sender*/, uint16_t& Key, TShiftState Shift) {
  DiskAction action;
  if (ActionOfKey(Key, Shift, &action)) Run(action);
}

void TForm1::Run(DiskAction action) {
  switch (action) {
    case DiskAction::PlayPause: Press(PlayPauseButton()); break;
    case DiskAction::Play: Press(HotImage3); break;
    case DiskAction::Pause:
    case DiskAction::Stop: Press(HotImage4); break;
    case DiskAction::Next: Press(HotImage2); break;
    case DiskAction::Previous: Press(HotImage1); break;
    case DiskAction::Quit: Close(); break;
    case DiskAction::Raise:
      if (THost* host = Host()) host->RaiseWindow();
      break;
    case DiskAction::ZoomIn: SetScale(Scale() + 1); break;
    case DiskAction::ZoomOut: SetScale(Scale() - 1); break;
    case DiskAction::ZoomReset: SetScale(StartingScale()); break;
  }
}

void TForm1::Press(THotImage* button) {
  if (button && button->Enabled() && button->OnClick) button->OnClick(button);
}

void TForm1::HotImage6Click(TObject* /*Sender*/) {
  Teardown();
  Application->Terminate();
}
