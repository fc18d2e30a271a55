// The program's entry: the application object, the main window, the loop.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <exception>
#include <string>

#include "app/Unit1.h"
#include "app/media_bus_controls.h"
#include "effects/textures.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sound/soundlib.h"
#include "playback/audio_library.h"

namespace {

// The pack lies beside the executable; the program may be started from any
// folder.
std::string ExecutableFolder() {
  char path[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = '\0';
  std::string folder(path);
  const size_t slash = folder.rfind('/');
  return slash == std::string::npos ? "." : folder.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

int main() {
  // Diagnostic lines appear as they are written, also into a pipe.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // The shared generator is stepped once while the program initialises,
  // before the main window exists; the textures depend on where it stands.
  StepSharedRandomAtStartup();
  SdlHost host;
  if (!host.CanShowWindow()) {
    std::fprintf(stderr,
                 "vartok: no display to open the window on (set DISPLAY, or "
                 "SDL_VIDEODRIVER=dummy to run without a screen)\n");
    return 1;
  }
  SetCurrentHost(&host);
  Audio = &SoundLibrary();
  PackFolder = ExecutableFolder();

  TApplication application(&host);
  try {
    Application->Initialize();
    Application->Title = "Vartok #1";
    Form1 = Application->CreateForm<TForm1>();
    OpenMediaControls(host);
    Application->Run();
  } catch (const std::exception& e) {
    Application->ShowException(e.what());
  }
  CloseMediaControls();
  return 0;
}
