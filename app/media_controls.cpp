/*
 * Turns the window and the playback globals into one MediaState, and the controls' calls into
 * actions of the form. A state leaves by two routes, the application's idle handler and the
 * publisher run after an action; both end in PublishToMediaSink, which builds a fresh state for
 * the attached sink. LiveForm guards both directions, so an ending disk neither acts nor
 * publishes.
 */
#include "app/media_controls.h"

#include "app/Unit1.h"
#include "app/actions.h"
#include "framework/forms.h"
#include "playback/audio_library.h"
#include "playback/catalogue.h"

namespace {

void (*g_publish)() = nullptr;

// A call that arrives once the disk is ending (a Quit earlier in the same
// batch) finds it closed and does nothing. The new state goes out before the
// call's answer, so that a caller reads it as soon as its call returns.
template <DiskAction A>
void Run() {
  if (TForm1* form = LiveForm()) form->Run(A);
  if (g_publish) g_publish();
}

uint64_t Position() {
  uint64_t position = 0, length = 0;
  if (LiveForm() && MusicHandle != 0 && Audio->QueryPosition(MusicHandle, &position, &length)) return position;
  return 0;
}

// Filled by position, so the order here must follow the fields of MediaActions.
const MediaActions kActions = {
    Run<DiskAction::PlayPause>, Run<DiskAction::Play>, Run<DiskAction::Pause>,
    Run<DiskAction::Stop>,      Run<DiskAction::Next>, Run<DiskAction::Previous>,
    Run<DiskAction::Quit>,      Run<DiskAction::Raise>, Position};

}  // namespace

TForm1* LiveForm() {
  if (!Form1 || Form1->LibraryClosed() || !Application || Application->Terminated()) return nullptr;
  return Form1;
}

std::string ScreenText(const char* line) {
  std::string text;
  // A line without '*' ends at its null; "DON/T GO*  " becomes "DON'T GO".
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
    // A failed query is kept as 0 under this handle, so it is not repeated until the handle
    // changes.
    lengths = {MusicHandle, Audio->QueryPosition(MusicHandle, &position, &length) ? length : 0};
  }
  // The handles differ when nothing plays or the library closed before a query; 0 then replaces
  // another module's length.
  s.lengthUs = MusicHandle == lengths.handle ? lengths.lengthUs : 0;
  s.canGoNext = form.HotImage2->Enabled();
  s.canGoPrevious = form.HotImage1->Enabled();
  s.canPlay = form.HotImage3->Enabled();
  s.canPause = form.HotImage4->Enabled();
  return s;
}

const MediaActions& DiskMediaActions() { return kActions; }

void SetMediaPublisher(void (*publish)()) { g_publish = publish; }

namespace {

TrackLengthCache g_lengths;
void (*g_show)(const MediaState& state) = nullptr;

}  // namespace

MediaState CurrentMediaState() { return DiskMediaState(*Form1, g_lengths); }

void PublishToMediaSink() {
  if (LiveForm() && g_show) g_show(CurrentMediaState());
}

void AttachMediaSink(void (*show)(const MediaState& state)) {
  // Emptied so that a new sink's states ask for the length afresh.
  g_lengths = {};
  g_show = show;
  SetMediaPublisher(PublishToMediaSink);
  if (Application) Application->OnIdle = [](TObject* /*Sender*/) { PublishToMediaSink(); };
}

void DetachMediaSink() {
  if (Application) Application->OnIdle = nullptr;
  SetMediaPublisher(nullptr);
  g_show = nullptr;
}
