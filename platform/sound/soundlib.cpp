// The sound library: modules are rendered by libopenmpt (its C interface,
// which reports every failure by value and lets no exception out) into an SDL
// audio device, 16-bit signed stereo.
//
// Threads. Every operation runs on the user-interface thread; the mix runs in
// SDL's audio callback on SDL's audio thread. The state the callback reads
// (the playing module, the pause flag, the meter's running peaks) is changed by
// the user-interface thread only between SDL_LockAudioDevice and
// SDL_UnlockAudioDevice, the lock SDL holds around every callback. The level
// the callback publishes is one atomic word, so ReadLevel takes no lock.
//
// Output. The device runs from OpenDevice to CloseLibrary and is never paused
// in SDL; the callback writes silence whenever nothing is to be heard. Two
// independent settings decide what is heard:
//
//   playing module   PlayModule attaches one (a fresh one from its start, one
//                    played before from where it was), StopOutput detaches it
//   paused           PauseOutput sets it, StartOutput clears it; while set the
//                    playing module is not rendered, so it keeps its position
//
//   heard = a module is attached and output is not paused
//
// OpenDevice leaves output unpaused with nothing attached. The program's
// orders of calls all work out: start-up (LoadModule, StartOutput,
// PlayModule), a track change (StopOutput, LoadModule, StartOutput,
// PlayModule), pause (PauseOutput) and resume (StartOutput).
//
// Modules. Handles count up from 1, across CloseLibrary too (past 0xFFFFFFFF
// they would start again at 1, four billion loads away). Loading a module
// releases every module before it that is not attached, so at most two are
// held: the one heard and the one just loaded. The caller keeps its module
// bytes until CloseLibrary, although libopenmpt reads all it needs into its
// own memory while loading.
//
// Position. QueryPosition reads where a module stands and how long a pass
// of it lasts; it changes nothing.
//
// Closing. CloseLibrary closes the device, releases every module and quits
// SDL's audio subsystem. Afterwards every operation answers 0 and does nothing,
// as before the first OpenDevice; only QueryVersion, which needs no device,
// still answers the version, and OpenDevice may open the device again.
#include "platform/sound/soundlib.h"

#include <SDL.h>
#include <libopenmpt/libopenmpt.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/held_modules.h"

namespace {

constexpr int kDefaultRate = 44100;
constexpr int kLowestRate = 8000;     // the range libopenmpt renders well
constexpr int kHighestRate = 192000;
// Frames per callback: about 23 ms at 44100 Hz, long enough that a busy
// user-interface thread or a sanitizer build does not starve the device.
constexpr int kDeviceFrames = 1024;
// The meter measures blocks of 10 ms (441 frames at 44100 Hz) and reports the
// louder of the last two: the peak of the last ~20 ms.
constexpr int kMeterBlocksPerSecond = 100;
constexpr int kLevelFullScale = 127;

struct Module {
  uint32_t handle;
  openmpt_module* mod;
};

// Peaks of what the device was given. frames, peak and last belong to the
// callback (the user-interface thread resets them under the device lock);
// level is the last published reading, as ReadLevel answers it.
struct Meter {
  int blockFrames = kDefaultRate / kMeterBlocksPerSecond;
  int frames = 0;       // frames measured in the current block
  int peak[2] = {};     // current block, left and right, 0..32768
  int last[2] = {};     // the block before it
  std::atomic<uint32_t> level{0};
};

struct Library {
  SDL_AudioDeviceID device = 0;  // 0 while closed
  int rate = kDefaultRate;
  std::vector<Module> modules;   // everything loaded and not yet released
  uint32_t nextHandle = 1;
  // Read by the callback; changed under the device lock.
  openmpt_module* playing = nullptr;
  uint32_t playingHandle = 0;
  bool paused = false;
  Meter meter;
};

Library lib;

// libopenmpt may log from inside a render call, which runs in the callback,
// so nothing it says is printed anywhere.
void DropLog(const char* /*message*/, void* /*user*/) {}

// Neither log nor store an error: a failed load shows as a null module, and
// failed render calls answer 0 frames.
int DropError(int /*error*/, void* /*user*/) { return OPENMPT_ERROR_FUNC_RESULT_NONE; }

// 0..32768 to 0..127, rounded: a full-scale peak reads 127.
uint32_t ScalePeak(int peak) {
  const int level = (peak * kLevelFullScale + 16384) >> 15;
  return static_cast<uint32_t>(std::min(level, kLevelFullScale));
}

// Folds interleaved stereo frames into the meter and publishes a reading at
// the end of every block.
void Measure(Meter& meter, const int16_t* samples, int frames) {
  for (int i = 0; i < frames; ++i) {
    for (int c = 0; c < 2; ++c) {
      const int magnitude = std::abs(static_cast<int>(samples[2 * i + c]));
      meter.peak[c] = std::max(meter.peak[c], magnitude);
    }
    if (++meter.frames < meter.blockFrames) continue;
    const uint32_t left = ScalePeak(std::max(meter.peak[0], meter.last[0]));
    const uint32_t right = ScalePeak(std::max(meter.peak[1], meter.last[1]));
    meter.level.store(left | right << 16, std::memory_order_relaxed);
    for (int c = 0; c < 2; ++c) {
      meter.last[c] = meter.peak[c];
      meter.peak[c] = 0;
    }
    meter.frames = 0;
  }
}

// Called with the device lock held. Forgets the peaks measured so far, so the
// next readings come from what is heard from now on.
void ResetMeter(Meter& meter) {
  meter.frames = 0;
  for (int c = 0; c < 2; ++c) meter.peak[c] = meter.last[c] = 0;
  meter.level.store(0, std::memory_order_relaxed);
}

// SDL's audio callback, with the device lock held. It allocates nothing, takes
// no other lock and logs nothing. A module that has reached its end (one
// loaded without the loop flag) renders no more frames: the rest is silence.
void Mix(void* /*user*/, Uint8* stream, int bytes) {
  // The thread shows under the program's name for it (in VARTOK_STATS, in
  // top -H), once, whatever SDL called it.
  static thread_local bool named = false;
  if (!named) {
    pthread_setname_np(pthread_self(), "vartok-audio");
    named = true;
  }
  auto* out = reinterpret_cast<int16_t*>(stream);
  const int frames = bytes / 4;
  int done = 0;
  if (lib.playing != nullptr && !lib.paused) {
    while (done < frames) {
      const size_t got = openmpt_module_read_interleaved_stereo(
          lib.playing, lib.rate, static_cast<size_t>(frames - done), out + 2 * done);
      if (got == 0) break;
      done += static_cast<int>(got);
    }
  }
  std::memset(out + 2 * done, 0, static_cast<size_t>(frames - done) * 4);
  Measure(lib.meter, out, frames);
}

Module* FindModule(uint32_t handle) {
  for (Module& m : lib.modules) {
    if (m.handle == handle) return &m;
  }
  return nullptr;
}

// Destroys every module but the playing one. The callback only ever touches
// the playing module, so this needs no lock.
void ReleaseIdleModules() {
  ReleaseAllButAttached(lib.modules, lib.playingHandle, [](const Module& m) { openmpt_module_destroy(m.mod); });
}

uint32_t QueryVersion() { return kAudioLibraryVersion; }

// device -1 is the default output device, any other number SDL's index of an
// output device. frequency 0 means 44100 Hz. flags and window are accepted and
// ignored: output is always 16-bit signed stereo. Opening twice keeps the
// device already open.
int OpenDevice(int device, uint32_t frequency, uint32_t /*flags*/, void* /*window*/) {
  if (lib.device != 0) return 1;
  const uint32_t rate = frequency == 0 ? kDefaultRate : frequency;
  if (rate < kLowestRate || rate > kHighestRate) return 0;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;

  const char* name = nullptr;
  if (device != -1) {
    name = device >= 0 ? SDL_GetAudioDeviceName(device, 0) : nullptr;
    if (name == nullptr) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return 0;
    }
  }
  SDL_AudioSpec want;
  SDL_zero(want);
  want.freq = static_cast<int>(rate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kDeviceFrames;
  want.callback = Mix;
  // No changes allowed: SDL converts to whatever the hardware wants, so the
  // callback always sees this format.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(name, 0, &want, nullptr, 0);
  if (id == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  // The callback does not run before SDL_PauseAudioDevice(id, 0), so the
  // shared state needs no lock yet.
  lib.device = id;
  lib.rate = static_cast<int>(rate);
  lib.playing = nullptr;
  lib.playingHandle = 0;
  lib.paused = false;
  lib.meter.blockFrames = lib.rate / kMeterBlocksPerSecond;
  ResetMeter(lib.meter);
  SDL_PauseAudioDevice(id, 0);
  return 1;
}

// mem 1 only: length bytes at file + offset hold the module. Flag 0x004
// repeats it for ever, 0x200 ramps volume changes at libopenmpt's default
// strength (without it, no ramping); other bits are ignored.
uint32_t LoadModule(int mem, const void* file, uint32_t offset, uint32_t length,
                    uint32_t flags) {
  if (lib.device == 0 || mem != 1 || file == nullptr || length == 0) return 0;
  const auto* bytes = static_cast<const uint8_t*>(file) + offset;
  openmpt_module* mod = openmpt_module_create_from_memory2(
      bytes, length, DropLog, nullptr, DropError, nullptr, nullptr, nullptr, nullptr);
  if (mod == nullptr) return 0;
  const int32_t repeat = (flags & kModuleLoop) ? -1 : 0;
  const int32_t ramping = (flags & kModuleRamp) ? -1 : 0;  // -1: libopenmpt's default
  if (!openmpt_module_set_repeat_count(mod, repeat) ||
      !openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH,
                                       ramping)) {
    openmpt_module_destroy(mod);
    return 0;
  }
  ReleaseIdleModules();
  const uint32_t handle = lib.nextHandle;
  lib.nextHandle = lib.nextHandle == UINT32_MAX ? 1 : lib.nextHandle + 1;
  lib.modules.push_back({handle, mod});
  return handle;
}

int PlayModule(uint32_t handle) {
  if (lib.device == 0) return 0;
  const Module* m = FindModule(handle);
  if (m == nullptr) return 0;
  if (m->mod == lib.playing) return 1;  // already heard: it goes on undisturbed
  SDL_LockAudioDevice(lib.device);
  lib.playing = m->mod;
  lib.playingHandle = handle;
  ResetMeter(lib.meter);
  SDL_UnlockAudioDevice(lib.device);
  return 1;
}

int StartOutput() {
  if (lib.device == 0) return 0;
  SDL_LockAudioDevice(lib.device);
  lib.paused = false;
  SDL_UnlockAudioDevice(lib.device);
  return 1;
}

// Detaches the playing module; the next LoadModule may release it.
int StopOutput() {
  if (lib.device == 0) return 0;
  SDL_LockAudioDevice(lib.device);
  lib.playing = nullptr;
  lib.playingHandle = 0;
  SDL_UnlockAudioDevice(lib.device);
  return 1;
}

int PauseOutput() {
  if (lib.device == 0) return 0;
  SDL_LockAudioDevice(lib.device);
  lib.paused = true;
  SDL_UnlockAudioDevice(lib.device);
  return 1;
}

// The user-interface thread is the only writer of device, paused and
// playingHandle, so it reads them here without the lock.
uint32_t ReadLevel(uint32_t handle) {
  if (lib.device == 0 || lib.paused || lib.playing == nullptr) return 0;
  if (handle != lib.playingHandle) return 0;
  return lib.meter.level.load(std::memory_order_relaxed);
}

// The playing module is the callback's: its position is read under the
// device lock. libopenmpt's C interface reports failures by value (0.0 here,
// through DropError) and lets no exception out.
int QueryPosition(uint32_t handle, uint64_t* positionUs, uint64_t* lengthUs) {
  if (lib.device == 0) return 0;
  const Module* m = FindModule(handle);
  if (m == nullptr) return 0;
  SDL_LockAudioDevice(lib.device);
  const double position = openmpt_module_get_position_seconds(m->mod);
  const double length = openmpt_module_get_duration_seconds(m->mod);
  SDL_UnlockAudioDevice(lib.device);
  auto micros = [](double seconds) {
    return seconds > 0.0 ? static_cast<uint64_t>(seconds * 1e6 + 0.5) : uint64_t{0};
  };
  if (positionUs) *positionUs = micros(position);
  if (lengthUs) *lengthUs = micros(length);
  return 1;
}

void CloseLibrary() {
  if (lib.device == 0) return;
  SDL_CloseAudioDevice(lib.device);  // returns once the callback has ended
  lib.device = 0;
  lib.playing = nullptr;
  lib.playingHandle = 0;
  lib.paused = false;
  for (const Module& m : lib.modules) openmpt_module_destroy(m.mod);
  lib.modules.clear();
  ResetMeter(lib.meter);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const AudioLibrary kSoundLibrary = {
    QueryVersion, OpenDevice,  LoadModule, PlayModule,   StartOutput,
    StopOutput,   PauseOutput, ReadLevel,  CloseLibrary, QueryPosition,
};

}  // namespace

const AudioLibrary& SoundLibrary() { return kSoundLibrary; }

int SoundLibraryLoadedModules() { return static_cast<int>(lib.modules.size()); }
