// The page's media session (navigator.mediaSession): what a phone's lock
// screen, a laptop's media keys and the browser's own media controls show
// of the player and send to it, over framework/media_state.h. Built only
// with emscripten; media_session.js holds the page's half.
//
// The session's calls reach the program through the web host's event queue
// (WebHost::PumpEvents runs them in the loop, between turns), never from
// inside the browser's handler, where the program may be waiting.
#pragma once

#include "framework/media_state.h"

// Puts the player in the page's media session; artwork is the site's
// address of the square picture shown with every track, size pixels a side.
void OpenMediaSession(const MediaActions& actions, const char* artwork, int size);
// Shows this state; the page is told only what changed since the last.
void PublishMediaSession(const MediaState& state);
// Takes the player out of the session: no track, no calls.
void CloseMediaSession();

// A call of the session (a MediaSessionCall, platform/webline/web_line.h),
// as the web host's queue delivers it.
void RunMediaSessionCall(int call);
