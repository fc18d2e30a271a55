/*
 * Binds the disk to the page's media session, with a flag that makes a repeated open or close do
 * nothing.
 */
#include "app/media_session_controls.h"

#include "app/media_controls.h"
#include "platform/web/media_session.h"

namespace {

// The site's icon, beside the page.
constexpr const char* kArtwork = "icon_256.png";
constexpr int kArtworkSize = 256;

bool g_open = false;

}  // namespace

void OpenMediaSessionControls() {
  if (!LiveForm() || g_open) return;
  g_open = true;
  OpenMediaSession(DiskMediaActions(), kArtwork, kArtworkSize);
  AttachMediaSink(PublishMediaSession);
  // OpenMediaSession is given no state, so the first goes out here.
  PublishToMediaSink();
}

void CloseMediaSessionControls() {
  if (!g_open) return;
  g_open = false;
  DetachMediaSink();
  CloseMediaSession();
}
