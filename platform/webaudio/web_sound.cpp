// The web page's sound library. It keeps the same state as the desktop's
// (platform/sound), which the program can see at once, and sends each change
// to the worklet as a command (web_sound.js), where the module is heard:
//
//   closed --OpenDevice--> open, nothing attached, not paused
//   open   --PlayModule(h)--> h attached    --StopOutput--> nothing attached
//          --PauseOutput--> paused          --StartOutput--> not paused
//   any    --CloseLibrary--> closed (every handle forgotten)
//
// Handles count up from 1, across CloseLibrary too. Loading a module releases
// every module before it that is not attached, here and in the worklet, so a
// handle answers here exactly while it would on the desktop. Whether a module
// loads, and how long one pass of it lasts, the page asks the same libopenmpt
// the worklet plays with before the module is handed over; the level and the
// position come from the worklet's last report of what it played. Until the
// page's first gesture lets sound start, the commands only change the state
// the page replays then (web_sound.js), so the music starts at that gesture
// from where the program stands: the current song, from its beginning.
#include "platform/webaudio/web_sound.h"

#include <algorithm>
#include <cstdint>
#include <vector>

extern "C" {
// web_sound.js: the page's half.
int vartok_sound_open(uint32_t rate);
int vartok_sound_load(uint32_t handle, const void* bytes, uint32_t length, int repeat, int ramp,
                      double* lengthSeconds);
void vartok_sound_command(int op, uint32_t handle);
uint32_t vartok_sound_level(uint32_t handle);
double vartok_sound_position(uint32_t handle);
void vartok_sound_close();
}

namespace {

// The commands besides loading, as web_sound.js names them.
enum Command { kPlay = 1, kStop = 2, kStart = 3, kPause = 4 };

constexpr uint32_t kDefaultRate = 44100;
constexpr uint32_t kLowestRate = 8000;  // as the desktop's library takes them
constexpr uint32_t kHighestRate = 192000;

struct Module {
  uint32_t handle;
  uint64_t lengthUs;
};

struct Library {
  bool open = false;
  std::vector<Module> modules;  // loaded and not yet released
  uint32_t nextHandle = 1;
  uint32_t attached = 0;  // 0: nothing attached
  bool paused = false;
};

Library lib;

const Module* Find(uint32_t handle) {
  for (const Module& m : lib.modules) {
    if (m.handle == handle) return &m;
  }
  return nullptr;
}

uint64_t Micros(double seconds) { return seconds > 0.0 ? static_cast<uint64_t>(seconds * 1e6 + 0.5) : 0; }

uint32_t QueryVersion() { return kAudioLibraryVersion; }

// The device is the page's default output; the rate is asked of the page's
// audio context, which may play at its own.
int OpenDevice(int /*device*/, uint32_t frequency, uint32_t /*flags*/, void* /*window*/) {
  if (lib.open) return 1;
  const uint32_t rate = frequency == 0 ? kDefaultRate : frequency;
  if (rate < kLowestRate || rate > kHighestRate) return 0;
  if (!vartok_sound_open(rate)) return 0;
  lib.open = true;
  lib.attached = 0;
  lib.paused = false;
  return 1;
}

uint32_t LoadModule(int mem, const void* file, uint32_t offset, uint32_t length, uint32_t flags) {
  if (!lib.open || mem != 1 || file == nullptr || length == 0) return 0;
  const uint32_t handle = lib.nextHandle;
  double seconds = 0.0;
  if (!vartok_sound_load(handle, static_cast<const uint8_t*>(file) + offset, length,
                         (flags & kModuleLoop) ? 1 : 0, (flags & kModuleRamp) ? 1 : 0, &seconds)) {
    return 0;
  }
  lib.modules.erase(std::remove_if(lib.modules.begin(), lib.modules.end(),
                                   [](const Module& m) { return m.handle != lib.attached; }),
                    lib.modules.end());
  lib.nextHandle = lib.nextHandle == UINT32_MAX ? 1 : lib.nextHandle + 1;
  lib.modules.push_back({handle, Micros(seconds)});
  return handle;
}

int PlayModule(uint32_t handle) {
  if (!lib.open || Find(handle) == nullptr) return 0;
  if (handle == lib.attached) return 1;  // already heard: it goes on undisturbed
  lib.attached = handle;
  vartok_sound_command(kPlay, handle);
  return 1;
}

int StartOutput() {
  if (!lib.open) return 0;
  lib.paused = false;
  vartok_sound_command(kStart, 0);
  return 1;
}

// Detaches the playing module; the next LoadModule may release it.
int StopOutput() {
  if (!lib.open) return 0;
  lib.attached = 0;
  vartok_sound_command(kStop, 0);
  return 1;
}

int PauseOutput() {
  if (!lib.open) return 0;
  lib.paused = true;
  vartok_sound_command(kPause, 0);
  return 1;
}

// Silence at once when paused or stopped, as on the desktop; otherwise the
// worklet's last reading of this module, 0 until it has played it.
uint32_t ReadLevel(uint32_t handle) {
  if (!lib.open || lib.paused || lib.attached == 0 || handle != lib.attached) return 0;
  return vartok_sound_level(handle);
}

int QueryPosition(uint32_t handle, uint64_t* positionUs, uint64_t* lengthUs) {
  if (!lib.open) return 0;
  const Module* m = Find(handle);
  if (m == nullptr) return 0;
  if (positionUs) *positionUs = Micros(vartok_sound_position(handle));
  if (lengthUs) *lengthUs = m->lengthUs;
  return 1;
}

void CloseLibrary() {
  if (!lib.open) return;
  lib.open = false;
  lib.attached = 0;
  lib.paused = false;
  lib.modules.clear();
  vartok_sound_close();
}

const AudioLibrary kWebSoundLibrary = {
    QueryVersion, OpenDevice,  LoadModule, PlayModule,   StartOutput,
    StopOutput,   PauseOutput, ReadLevel,  CloseLibrary, QueryPosition,
};

}  // namespace

const AudioLibrary& WebSoundLibrary() { return kWebSoundLibrary; }
