// The web page's entry: the disk's start (app/start.h) as the desktop's
// (main.cpp) runs it, on the web host, the web sound library and the page's
// media session. The page has put the pack it fetched at /disk/data.dat
// before this runs.
#include <emscripten.h>

#include "app/media_session_controls.h"
#include "app/start.h"
#include "pack/qp.h"
#include "platform/web/web_host.h"
#include "platform/webaudio/web_sound.h"

namespace {

// The pack reader ends the program on a pack it cannot read; the page hears
// of it before everything stops.
void EndOnPage(int status) {
  WebHost::Ended(status);
  emscripten_force_exit(status);
}

}  // namespace

int main() {
  WebHost host;
  PackExit = EndOnPage;
  DiskStart start;
  start.host = &host;
  start.audio = &WebSoundLibrary();
  start.packFolder = "/disk";
  start.openMediaControls = [](THost&) { OpenMediaSessionControls(); };
  start.closeMediaControls = CloseMediaSessionControls;
  RunDisk(start);
  WebHost::Ended(0);
  return 0;
}
