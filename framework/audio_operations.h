// The nine operations and one query an audio library offers the program, as
// one table of function pointers, with the version and load flags they speak
// of. The sound library (platform/sound/soundlib.h) fills one; tests fill a
// recording fake.
#pragma once

#include <cstdint>

// What QueryVersion must answer for start-up to go on.
constexpr uint32_t kAudioLibraryVersion = 0x00010001;

// LoadModule flags, bit by bit, as our sound library treats them:
//   0x002  accepted and ignored: the mix is always stereo at the device's rate
//   0x004  repeats the module from its start when it ends
//   0x200  ramps volume changes so that they do not click
// Any other bit is accepted and ignored as well. The program loads every
// module with all three.
constexpr uint32_t kModuleIgnoredBit = 0x002;
constexpr uint32_t kModuleLoop = 0x004;
constexpr uint32_t kModuleRamp = 0x200;
constexpr uint32_t kModuleFlags = kModuleIgnoredBit | kModuleLoop | kModuleRamp;  // 0x206

struct AudioLibrary {
  uint32_t (*QueryVersion)();
  // device -1 is the default output device. Non-zero on success.
  int (*OpenDevice)(int device, uint32_t frequency, uint32_t flags, void* window);
  // mem 1: file is the address of a module in memory, offset bytes into it,
  // length bytes long. Answers a non-zero handle, or 0 when the module cannot
  // be loaded.
  uint32_t (*LoadModule)(int mem, const void* file, uint32_t offset, uint32_t length,
                         uint32_t flags);
  int (*PlayModule)(uint32_t handle);
  int (*StartOutput)();
  int (*StopOutput)();
  int (*PauseOutput)();
  // Peak of the last ~20 ms heard: bits 0-15 left, 16-31 right, full scale
  // 127. 0 while output is stopped or paused and for an unknown handle.
  uint32_t (*ReadLevel)(uint32_t handle);
  void (*CloseLibrary)();

  // The query, which changes nothing: where the module with this handle
  // stands in its current pass and how long one pass lasts, in microseconds.
  // Non-zero on success; 0 for an unknown handle and with the library closed.
  int (*QueryPosition)(uint32_t handle, uint64_t* positionUs, uint64_t* lengthUs);
};
