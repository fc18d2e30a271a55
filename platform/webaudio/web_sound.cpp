// The web page's sound library. It owns the state the audio table answers
// from, the same as the desktop's (platform/sound), and tells the worklet's
// player (player_worklet.mjs) each change as a command of the web line
// (platform/webline): load, release, attach, detach, start, pause, close.
// web_sound.js, the page's half, only forwards them and hands back the
// player's last report.
//
//   closed --OpenDevice--> open, nothing attached, not paused
//   open   --PlayModule(h)--> h attached    --StopOutput--> nothing attached
//          --PauseOutput--> paused          --StartOutput--> not paused
//   any    --CloseLibrary--> closed (every handle forgotten)
//
// Handles count up from 1, across CloseLibrary too. Loading a module releases
// every module before it that is not attached (framework/held_modules.h, the
// rule the desktop's library keeps), here and, by a release command each, in
// the worklet. Whether a module loads, and how long one pass of it lasts, the
// page asks the same libopenmpt the worklet plays with before the module is
// handed over; the level and the position come from the worklet's last
// report of what it played.
//
// Until the page's first gesture lets sound start there is no worklet, and
// the commands only change the state kept here. Once the worklet's script is
// in, the next call of the table makes its node with that state (the held
// modules, the one attached, paused or not), so the music starts at that
// gesture from where the program stands: the current song, from its
// beginning. From then on each command goes to the worklet as it comes.
#include "platform/webaudio/web_sound.h"

#include <cstdint>
#include <vector>

#include "framework/held_modules.h"
#include "platform/webline/web_line.h"

extern "C" {
// web_sound.js: the page's half.
int vartok_sound_open(uint32_t rate);
int vartok_sound_check(const void* bytes, uint32_t length, int repeat, int ramp, double* lengthSeconds);
int vartok_sound_stage();
void vartok_sound_send(int command, uint32_t handle, const void* bytes, uint32_t length, int repeat, int ramp);
void vartok_sound_begin();
void vartok_sound_report(uint32_t* handle, uint32_t* level, double* positionSeconds);
void vartok_sound_close();
}

namespace {

constexpr uint32_t kDefaultRate = 44100;
constexpr uint32_t kLowestRate = 8000;  // as the desktop's library takes them
constexpr uint32_t kHighestRate = 192000;

struct Module {
  uint32_t handle;
  uint64_t lengthUs;
  const uint8_t* bytes;  // the caller's, kept until CloseLibrary
  uint32_t length;
  bool repeat, ramp;
  double position;  // seconds: where the worklet last reported it
};

struct Library {
  bool open = false;
  bool worklet = false;  // the worklet has the state: commands go to it
  std::vector<Module> modules;  // loaded and not yet released
  uint32_t nextHandle = 1;
  uint32_t attached = 0;  // 0: nothing attached
  bool paused = false;
  uint32_t reportHandle = 0, reportLevel = 0;  // the worklet's last report
};

Library lib;

Module* Find(uint32_t handle) {
  for (Module& m : lib.modules) {
    if (m.handle == handle) return &m;
  }
  return nullptr;
}

uint64_t Micros(double seconds) { return seconds > 0.0 ? static_cast<uint64_t>(seconds * 1e6 + 0.5) : 0; }

void Send(SoundCommand command, uint32_t handle = 0) {
  if (lib.worklet) vartok_sound_send(static_cast<int>(command), handle, nullptr, 0, 0, 0);
}

void SendLoad(const Module& m) {
  if (lib.worklet)
    vartok_sound_send(static_cast<int>(SoundCommand::kLoad), m.handle, m.bytes, m.length, m.repeat, m.ramp);
}

// What the worklet has to say: a node waiting to be made with the state so
// far, and its last report (the position it gives is the attached module's).
void Follow() {
  if (!lib.worklet && vartok_sound_stage() == static_cast<int>(WorkletStage::kReady)) {
    lib.worklet = true;
    for (const Module& m : lib.modules) SendLoad(m);
    if (lib.attached) Send(SoundCommand::kAttach, lib.attached);
    Send(lib.paused ? SoundCommand::kPause : SoundCommand::kStart);
    vartok_sound_begin();
  }
  double position = 0.0;
  vartok_sound_report(&lib.reportHandle, &lib.reportLevel, &position);
  if (Module* m = Find(lib.reportHandle)) m->position = position;
}

uint32_t QueryVersion() { return kAudioLibraryVersion; }

// The device is the page's default output; the rate is asked of the page's
// audio context, which may play at its own.
int OpenDevice(int /*device*/, uint32_t frequency, uint32_t /*flags*/, void* /*window*/) {
  if (lib.open) return 1;
  const uint32_t rate = frequency == 0 ? kDefaultRate : frequency;
  if (rate < kLowestRate || rate > kHighestRate) return 0;
  if (!vartok_sound_open(rate)) return 0;
  lib.open = true;
  lib.worklet = false;
  lib.attached = 0;
  lib.paused = false;
  lib.reportHandle = lib.reportLevel = 0;
  return 1;
}

uint32_t LoadModule(int mem, const void* file, uint32_t offset, uint32_t length, uint32_t flags) {
  if (!lib.open || mem != 1 || file == nullptr || length == 0) return 0;
  Follow();
  const Module m{lib.nextHandle, 0, static_cast<const uint8_t*>(file) + offset, length,
                 (flags & kModuleLoop) != 0, (flags & kModuleRamp) != 0, 0.0};
  double seconds = 0.0;
  if (!vartok_sound_check(m.bytes, m.length, m.repeat, m.ramp, &seconds)) return 0;
  ReleaseAllButAttached(lib.modules, lib.attached, [](const Module& r) { Send(SoundCommand::kRelease, r.handle); });
  lib.nextHandle = lib.nextHandle == UINT32_MAX ? 1 : lib.nextHandle + 1;
  lib.modules.push_back(m);
  lib.modules.back().lengthUs = Micros(seconds);
  SendLoad(m);
  return m.handle;
}

int PlayModule(uint32_t handle) {
  if (!lib.open) return 0;
  Follow();
  if (Find(handle) == nullptr) return 0;
  if (handle == lib.attached) return 1;  // already heard: it goes on undisturbed
  lib.attached = handle;
  Send(SoundCommand::kAttach, handle);
  return 1;
}

int StartOutput() {
  if (!lib.open) return 0;
  Follow();
  lib.paused = false;
  Send(SoundCommand::kStart);
  return 1;
}

// Detaches the playing module; the next LoadModule may release it.
int StopOutput() {
  if (!lib.open) return 0;
  Follow();
  lib.attached = 0;
  Send(SoundCommand::kDetach);
  return 1;
}

int PauseOutput() {
  if (!lib.open) return 0;
  Follow();
  lib.paused = true;
  Send(SoundCommand::kPause);
  return 1;
}

// Silence at once when paused or stopped, as on the desktop; otherwise the
// worklet's last reading of this module, 0 until it has played it.
uint32_t ReadLevel(uint32_t handle) {
  if (!lib.open) return 0;
  Follow();
  if (lib.paused || lib.attached == 0 || handle != lib.attached) return 0;
  return lib.reportHandle == handle ? lib.reportLevel : 0;
}

int QueryPosition(uint32_t handle, uint64_t* positionUs, uint64_t* lengthUs) {
  if (!lib.open) return 0;
  Follow();
  const Module* m = Find(handle);
  if (m == nullptr) return 0;
  if (positionUs) *positionUs = Micros(m->position);
  if (lengthUs) *lengthUs = m->lengthUs;
  return 1;
}

void CloseLibrary() {
  if (!lib.open) return;
  Send(SoundCommand::kClose);
  const uint32_t next = lib.nextHandle;
  lib = Library{};
  lib.nextHandle = next;
  vartok_sound_close();
}

const AudioLibrary kWebSoundLibrary = {
    QueryVersion, OpenDevice,  LoadModule, PlayModule,   StartOutput,
    StopOutput,   PauseOutput, ReadLevel,  CloseLibrary, QueryPosition,
};

}  // namespace

const AudioLibrary& WebSoundLibrary() { return kWebSoundLibrary; }
