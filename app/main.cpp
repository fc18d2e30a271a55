// The program's entry: the desktop's host, sound library, pack folder and
// media controls, and the disk's start (app/start.h) over them.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "app/media_bus_controls.h"
#include "app/start.h"
#include "platform/sdl/sdl_host.h"
#include "platform/sound/soundlib.h"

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
  SdlHost host;
  if (!host.CanShowWindow()) {
    std::fprintf(stderr,
                 "vartok: no display to open the window on (set DISPLAY, or "
                 "SDL_VIDEODRIVER=dummy to run without a screen)\n");
    return 1;
  }
  DiskStart start;
  start.host = &host;
  start.audio = &SoundLibrary();
  start.packFolder = ExecutableFolder();
  start.openMediaControls = OpenMediaControls;
  start.closeMediaControls = CloseMediaControls;
  RunDisk(start);
  return 0;
}
