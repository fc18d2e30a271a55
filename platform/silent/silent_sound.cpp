// The same state as the sound library over libopenmpt (platform/sound), with
// no device under it:
//
//   closed --OpenDevice--> open, nothing attached, not paused
//   open   --PlayModule(h)--> h attached    --StopOutput--> nothing attached
//          --PauseOutput--> paused          --StartOutput--> not paused
//   any    --CloseLibrary--> closed (every handle forgotten)
//
// Handles count up from 1, across CloseLibrary too. Loading a module forgets
// every module before it that is not attached, as the sound library releases
// them, so a handle answers here exactly while it would answer there. Nothing
// reads the module's bytes: any non-empty block in memory loads.
#include "platform/silent/silent_sound.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

struct Library {
  bool open = false;
  std::vector<uint32_t> modules;  // loaded and not yet forgotten
  uint32_t nextHandle = 1;
  uint32_t attached = 0;  // 0: nothing attached
  bool paused = false;
};

Library lib;

bool Known(uint32_t handle) {
  return handle != 0 && std::find(lib.modules.begin(), lib.modules.end(), handle) != lib.modules.end();
}

uint32_t QueryVersion() { return kAudioLibraryVersion; }

// Any device number and rate are taken: there is no device to refuse them.
int OpenDevice(int /*device*/, uint32_t /*frequency*/, uint32_t /*flags*/, void* /*window*/) {
  if (lib.open) return 1;
  lib.open = true;
  lib.attached = 0;
  lib.paused = false;
  return 1;
}

uint32_t LoadModule(int mem, const void* file, uint32_t /*offset*/, uint32_t length, uint32_t /*flags*/) {
  if (!lib.open || mem != 1 || file == nullptr || length == 0) return 0;
  lib.modules.erase(std::remove_if(lib.modules.begin(), lib.modules.end(),
                                   [](uint32_t h) { return h != lib.attached; }),
                    lib.modules.end());
  const uint32_t handle = lib.nextHandle;
  lib.nextHandle = lib.nextHandle == UINT32_MAX ? 1 : lib.nextHandle + 1;
  lib.modules.push_back(handle);
  return handle;
}

int PlayModule(uint32_t handle) {
  if (!lib.open || !Known(handle)) return 0;
  lib.attached = handle;
  return 1;
}

int StartOutput() {
  if (!lib.open) return 0;
  lib.paused = false;
  return 1;
}

int StopOutput() {
  if (!lib.open) return 0;
  lib.attached = 0;
  return 1;
}

int PauseOutput() {
  if (!lib.open) return 0;
  lib.paused = true;
  return 1;
}

// Nothing is heard, so the peak of the last 20 ms is always silence.
uint32_t ReadLevel(uint32_t /*handle*/) { return 0; }

// A module that is never rendered stands at its start; its length is not
// known without reading it, and reads 0 as an empty module's would.
int QueryPosition(uint32_t handle, uint64_t* positionUs, uint64_t* lengthUs) {
  if (!lib.open || !Known(handle)) return 0;
  if (positionUs) *positionUs = 0;
  if (lengthUs) *lengthUs = 0;
  return 1;
}

void CloseLibrary() {
  if (!lib.open) return;
  lib.open = false;
  lib.attached = 0;
  lib.paused = false;
  lib.modules.clear();
}

const AudioLibrary kSilentLibrary = {
    QueryVersion, OpenDevice,  LoadModule, PlayModule,   StartOutput,
    StopOutput,   PauseOutput, ReadLevel,  CloseLibrary, QueryPosition,
};

}  // namespace

const AudioLibrary& SilentLibrary() { return kSilentLibrary; }
