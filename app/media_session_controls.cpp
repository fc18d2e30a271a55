#include "app/media_session_controls.h"

#include "app/Unit1.h"
#include "app/media_controls.h"
#include "framework/forms.h"
#include "platform/web/media_session.h"

namespace {

// The site's icon, beside the page.
constexpr const char* kArtwork = "icon_256.png";
constexpr int kArtworkSize = 256;

TrackLengthCache g_lengths;
bool g_open = false;

void Publish() {
  if (LiveForm()) PublishMediaSession(DiskMediaState(*Form1, g_lengths));
}

}  // namespace

void OpenMediaSessionControls() {
  if (!LiveForm() || g_open) return;
  g_lengths = {};
  g_open = true;
  OpenMediaSession(DiskMediaActions(), kArtwork, kArtworkSize);
  SetMediaPublisher(Publish);
  Application->OnIdle = [](TObject* /*Sender*/) { Publish(); };
  Publish();
}

void CloseMediaSessionControls() {
  if (!g_open) return;
  g_open = false;
  if (Application) Application->OnIdle = nullptr;
  SetMediaPublisher(nullptr);
  CloseMediaSession();
}
