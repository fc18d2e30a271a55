#include "app/media_controls.h"

#include "app/Unit1.h"
#include "framework/forms.h"
#include "framework/host.h"
#include "playback/audio_library.h"
#include "playback/catalogue.h"

namespace {

constexpr const char* kDiskName = "Vartok #1";  // the player's name and the album's

struct Controls {
  MediaBus* bus = nullptr;
  TrackLengthCache lengths;
};
Controls g_controls;

void Publish();

// A call that arrives once the disk is ending (a Quit earlier in the same
// batch) finds it closed and does nothing.
TForm1* LiveForm() {
  if (!Form1 || Form1->LibraryClosed() || !Application || Application->Terminated()) return nullptr;
  return Form1;
}

// The new state goes out before the call's answer, so that a caller reads
// it as soon as its call returns.
void Press(THotImage* TForm1::*button) {
  if (TForm1* form = LiveForm()) form->Press(form->*button);
  Publish();
}

void PlayPause() {
  if (TForm1* form = LiveForm()) form->Press(form->PlayPauseButton());
  Publish();
}
void Play() { Press(&TForm1::HotImage3); }
void Pause() { Press(&TForm1::HotImage4); }
void Next() { Press(&TForm1::HotImage2); }
void Previous() { Press(&TForm1::HotImage1); }

// A close request, as the window's close box makes: the teardown, then the end.
void Quit() {
  if (TForm1* form = LiveForm()) form->Close();
}

void Raise() {
  if (THost* host = CurrentHost()) host->RaiseWindow();
}

uint64_t Position() {
  uint64_t position = 0, length = 0;
  if (LiveForm() && MusicHandle != 0 && Audio->QueryPosition(MusicHandle, &position, &length)) return position;
  return 0;
}

const MediaActions kActions = {PlayPause, Play, Pause, Pause, Next, Previous, Quit, Raise, Position};

void Publish() {
  if (LiveForm() && MediaBusConnected(g_controls.bus))
    PublishMediaState(g_controls.bus, DiskMediaState(*Form1, g_controls.lengths));
}

}  // namespace

std::string ScreenText(const char* line) {
  std::string text;
  for (const char* p = line; *p && *p != '*'; ++p) text += *p == '/' ? '\'' : *p;
  return text;
}

MediaState DiskMediaState(const TForm1& form, TrackLengthCache& lengths) {
  MediaState s;
  const int row = CurrentTrack;
  s.playing = PauseFlag == 0;
  s.trackId = "/org/vartok/track/" + std::to_string(row);
  s.title = ScreenText(Catalogue[row].TitleLine);
  s.artist = ScreenText(Catalogue[row].AuthorLine);
  s.album = kDiskName;
  if (!form.LibraryClosed() && MusicHandle != 0 && MusicHandle != lengths.handle) {
    uint64_t position = 0, length = 0;
    lengths = {MusicHandle, Audio->QueryPosition(MusicHandle, &position, &length) ? length : 0};
  }
  s.lengthUs = MusicHandle == lengths.handle ? lengths.lengthUs : 0;
  s.canGoNext = form.HotImage2->Enabled();
  s.canGoPrevious = form.HotImage1->Enabled();
  s.canPlay = form.HotImage3->Enabled();
  s.canPause = form.HotImage4->Enabled();
  return s;
}

const MediaActions& DiskMediaActions() { return kActions; }

void OpenMediaControls(THost& host) {
  if (!LiveForm() || g_controls.bus) return;
  g_controls.lengths = {};
  const MediaBusSetup setup{"vartok", kDiskName, VARTOK_DESKTOP_ENTRY, kActions};
  g_controls.bus = OpenMediaBus(setup, DiskMediaState(*Form1, g_controls.lengths), host);
  if (!g_controls.bus) return;
  Application->OnIdle = [](TObject* /*Sender*/) { Publish(); };
}

void CloseMediaControls() {
  if (Application) Application->OnIdle = nullptr;
  CloseMediaBus(g_controls.bus);
  g_controls.bus = nullptr;
}
