// What the web page's program and the page's scripts say to each other, each
// number defined once, here: the events the page queues for the web host, the
// modifier bits they carry, the key numbers the page's key table gives, the
// media session's calls and the sound library's commands to the worklet. The
// program uses these as they are; the build writes them out for the scripts
// (tools/web/weblinejs): web_line.js, a --js-library whose $VartokLine the
// page's halves name in their __deps, and web_line.mjs, the same constants
// for the audio worklet, the page's own script and the tests. A script names
// each number; it writes none.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/forms.h"

// A constant as a script names it.
struct WebName {
  const char* name;
  int value;
};

// One event of the web host's queue, as the page writes it: nine ints, in
// this order. button and buttons are the pointer event's own numbers.
struct WebEvent {
  int type;          // a WebEventType
  int x, y;          // the pointer in the window, device pixels
  int pageX, pageY;  // the pointer on the page, device pixels
  int button;        // pointer down and up: 0 left, 1 middle, 2 right
  int buttons;       // held: 1 left, 2 right, 4 middle
  int modifiers;     // WebModifier bits
  int key;           // key down: the form's key number; a media call: its MediaSessionCall
};

#define VARTOK_WEB_FIELD(field) WebName{#field, static_cast<int>(offsetof(WebEvent, field) / sizeof(int))}
// The record's fields by their place in it.
constexpr WebName kWebEventFields[] = {
    VARTOK_WEB_FIELD(type),    VARTOK_WEB_FIELD(x),       VARTOK_WEB_FIELD(y),
    VARTOK_WEB_FIELD(pageX),   VARTOK_WEB_FIELD(pageY),   VARTOK_WEB_FIELD(button),
    VARTOK_WEB_FIELD(buttons), VARTOK_WEB_FIELD(modifiers), VARTOK_WEB_FIELD(key),
};
#undef VARTOK_WEB_FIELD
static_assert(sizeof(kWebEventFields) / sizeof(WebName) * sizeof(int) == sizeof(WebEvent),
              "every field of the event is named");

enum WebEventType : int {
  kWebPointerMove = 1,
  kWebPointerDown,
  kWebPointerUp,
  kWebPointerLeave,  // the pointer left the window
  kWebKeyDown,
  kWebShown,         // the window or the tab was shown or hidden
  kWebViewport,      // the page's size or pixel ratio changed
  kWebMediaCall,     // the media session asked for a call (key: which)
  kWebEventTypeEnd,
};
constexpr WebName kWebEventTypes[] = {
    {"pointerMove", kWebPointerMove}, {"pointerDown", kWebPointerDown}, {"pointerUp", kWebPointerUp},
    {"pointerLeave", kWebPointerLeave}, {"keyDown", kWebKeyDown},       {"shown", kWebShown},
    {"viewport", kWebViewport},       {"mediaCall", kWebMediaCall},
};
static_assert(sizeof(kWebEventTypes) / sizeof(WebName) == kWebEventTypeEnd - 1, "every event type is named");

enum WebModifier : int { kWebShift = 1, kWebAlt = 2, kWebCtrl = 4 };
constexpr WebName kWebModifiers[] = {{"shift", kWebShift}, {"alt", kWebAlt}, {"ctrl", kWebCtrl}};

// The form's key numbers, by their names in framework/forms.h: the page's key
// table gives one of these for each key it answers.
#define VARTOK_WEB_KEY(key) WebName{#key, key}
constexpr WebName kWebKeys[] = {
    VARTOK_WEB_KEY(vkSpace),          VARTOK_WEB_KEY(vkLeft),           VARTOK_WEB_KEY(vkRight),
    VARTOK_WEB_KEY(vk0),              VARTOK_WEB_KEY(vkQ),              VARTOK_WEB_KEY(vkNumpad0),
    VARTOK_WEB_KEY(vkAdd),            VARTOK_WEB_KEY(vkSubtract),       VARTOK_WEB_KEY(vkMediaNextTrack),
    VARTOK_WEB_KEY(vkMediaPrevTrack), VARTOK_WEB_KEY(vkMediaStop),      VARTOK_WEB_KEY(vkMediaPlayPause),
    VARTOK_WEB_KEY(vkOemPlus),        VARTOK_WEB_KEY(vkOemMinus),
};
#undef VARTOK_WEB_KEY

// The media session's calls (navigator.mediaSession's actions).
enum class MediaSessionCall : int { kPlay = 1, kPause, kStop, kPrevious, kNext, kEnd };
constexpr WebName kMediaSessionCalls[] = {
    {"play", static_cast<int>(MediaSessionCall::kPlay)},
    {"pause", static_cast<int>(MediaSessionCall::kPause)},
    {"stop", static_cast<int>(MediaSessionCall::kStop)},
    {"previoustrack", static_cast<int>(MediaSessionCall::kPrevious)},
    {"nexttrack", static_cast<int>(MediaSessionCall::kNext)},
};
static_assert(sizeof(kMediaSessionCalls) / sizeof(WebName) == static_cast<int>(MediaSessionCall::kEnd) - 1,
              "every call is named");

// What the sound library tells the worklet's player; the player changes its
// state only by these, in the order sent:
//   load     holds the module (handle, its bytes, repeat, ramp)
//   release  lets the module with this handle go
//   attach   makes it the one heard (from where it stands)
//   detach   makes none the one heard
//   start    clears paused          pause   sets paused
//   close    lets every module go; silence from then on
enum class SoundCommand : int { kLoad = 1, kRelease, kAttach, kDetach, kStart, kPause, kClose, kEnd };
constexpr WebName kSoundCommands[] = {
    {"load", static_cast<int>(SoundCommand::kLoad)},     {"release", static_cast<int>(SoundCommand::kRelease)},
    {"attach", static_cast<int>(SoundCommand::kAttach)}, {"detach", static_cast<int>(SoundCommand::kDetach)},
    {"start", static_cast<int>(SoundCommand::kStart)},   {"pause", static_cast<int>(SoundCommand::kPause)},
    {"close", static_cast<int>(SoundCommand::kClose)},
};
static_assert(sizeof(kSoundCommands) / sizeof(WebName) == static_cast<int>(SoundCommand::kEnd) - 1,
              "every command is named");

// Where the page's worklet stands, as the sound library asks: no worklet yet
// (no gesture has let sound start), its script added and waiting for the
// player's node, which the library's state makes (ready), or the node made.
enum class WorkletStage : int { kNone, kReady, kRunning, kEnd };
constexpr WebName kWorkletStages[] = {
    {"none", static_cast<int>(WorkletStage::kNone)},
    {"ready", static_cast<int>(WorkletStage::kReady)},
    {"running", static_cast<int>(WorkletStage::kRunning)},
};
static_assert(sizeof(kWorkletStages) / sizeof(WebName) == static_cast<int>(WorkletStage::kEnd), "every stage is named");
