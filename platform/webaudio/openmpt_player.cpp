// The web page's module player: libopenmpt's C interface as a standalone
// WebAssembly module (openmpt.wasm) with no JavaScript runtime under it. The
// audio worklet renders through it and the page checks modules with it
// (openmpt_player.mjs instantiates it in both). Modules are created from
// bytes the caller has copied into this module's memory, with the same
// settings as the desktop's sound library: repeated for ever with the loop
// flag, libopenmpt's default volume ramping with the ramp flag, nothing
// logged, failures by value.
#include <libopenmpt/libopenmpt.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void DropLog(const char* /*message*/, void* /*user*/) {}
int DropError(int /*error*/, void* /*user*/) { return OPENMPT_ERROR_FUNC_RESULT_NONE; }

// The two channels the last render wrote, planar as the worklet's outputs.
constexpr size_t kMostFrames = 4096;
float left[kMostFrames];
float right[kMostFrames];

}  // namespace

extern "C" {

void* player_alloc(size_t bytes) { return std::malloc(bytes); }
void player_free(void* block) { std::free(block); }

// The module in size bytes at data, or 0 when libopenmpt cannot load it.
// repeat and ramp are 0 or 1.
openmpt_module* player_open(const void* data, size_t size, int repeat, int ramp) {
  openmpt_module* mod = openmpt_module_create_from_memory2(data, size, DropLog, nullptr, DropError,
                                                           nullptr, nullptr, nullptr, nullptr);
  if (mod == nullptr) return nullptr;
  if (!openmpt_module_set_repeat_count(mod, repeat ? -1 : 0) ||
      !openmpt_module_set_render_param(mod, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH,
                                       ramp ? -1 : 0)) {
    openmpt_module_destroy(mod);
    return nullptr;
  }
  return mod;
}

void player_close(openmpt_module* mod) { openmpt_module_destroy(mod); }

// Seconds: one pass of the module, and where it stands in it.
double player_duration(openmpt_module* mod) { return openmpt_module_get_duration_seconds(mod); }
double player_position(openmpt_module* mod) { return openmpt_module_get_position_seconds(mod); }

// Renders up to frames (at most 4096) at rate into player_left() and
// player_right(); answers how many it rendered (fewer only at the end of a
// module that does not repeat).
size_t player_render(openmpt_module* mod, int32_t rate, size_t frames) {
  if (frames > kMostFrames) frames = kMostFrames;
  size_t done = 0;
  while (done < frames) {
    const size_t got =
        openmpt_module_read_float_stereo(mod, rate, frames - done, left + done, right + done);
    if (got == 0) break;
    done += got;
  }
  return done;
}

float* player_left() { return left; }
float* player_right() { return right; }

}  // extern "C"
