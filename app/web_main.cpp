// The web page's entry: the same application object, main window and loop as
// the desktop's (main.cpp), on the web host and the web sound library. The
// page has put the pack it fetched at /disk/data.dat before this runs.
#include <emscripten.h>

#include <exception>

#include "app/Unit1.h"
#include "app/media_session_controls.h"
#include "effects/textures.h"
#include "pack/qp.h"
#include "platform/web/web_host.h"
#include "platform/webaudio/web_sound.h"
#include "playback/audio_library.h"

namespace {

// The pack reader ends the program on a pack it cannot read; the page hears
// of it before everything stops.
void EndOnPage(int status) {
  WebHost::Ended(status);
  emscripten_force_exit(status);
}

}  // namespace

int main() {
  // The shared generator is stepped once while the program initialises,
  // before the main window exists; the textures depend on where it stands.
  StepSharedRandomAtStartup();
  WebHost host;
  SetCurrentHost(&host);
  Audio = &WebSoundLibrary();
  PackFolder = "/disk";
  PackExit = EndOnPage;

  {
    TApplication application(&host);
    try {
      Application->Initialize();
      Application->Title = "Vartok #1";
      Form1 = Application->CreateForm<TForm1>();
      OpenMediaSessionControls();
      Application->Run();
    } catch (const std::exception& e) {
      Application->ShowException(e.what());
    }
    CloseMediaSessionControls();
  }
  WebHost::Ended(0);
  return 0;
}
