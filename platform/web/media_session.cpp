/*
 * Mirrors the player's state to the page and turns the page's numbered calls back into the
 * program's functions. The actions pointer doubles as the open flag: until OpenMediaSession sets
 * it, publishing, closing and running calls do nothing.
 */
#include "platform/web/media_session.h"

#include <string>

#include "platform/webline/web_line.h"

// The page's half, in media_session.js.
extern "C" {
void vartok_media_open(const char* artwork, int size);
void vartok_media_publish(int playing, const char* title, const char* artist, const char* album,
                          int canPlay, int canPause, int canPrevious, int canNext);
void vartok_media_close();
}

namespace {

struct Session {
  // Borrowed, not copied: the caller's table must outlive the open session.
  const MediaActions* actions = nullptr;  // null while closed
  MediaState shown;
  bool published = false;
};

Session session;

// Must cover each field sent to the page, or a change in that field alone would never be
// published.
bool Same(const MediaState& a, const MediaState& b) {
  return a.playing == b.playing && a.title == b.title && a.artist == b.artist && a.album == b.album &&
         a.canPlay == b.canPlay && a.canPause == b.canPause && a.canGoPrevious == b.canGoPrevious &&
         a.canGoNext == b.canGoNext;
}

}  // namespace

void OpenMediaSession(const MediaActions& actions, const char* artwork, int size) {
  session.actions = &actions;
  // CloseMediaSession leaves shown and published set, so without this a reopened session would
  // skip a first state equal to the old one.
  session.published = false;
  vartok_media_open(artwork, size);
}

void PublishMediaSession(const MediaState& state) {
  if (!session.actions || (session.published && Same(state, session.shown))) return;
  session.shown = state;
  session.published = true;
  vartok_media_publish(state.playing, state.title.c_str(), state.artist.c_str(), state.album.c_str(),
                       state.canPlay, state.canPause, state.canGoPrevious, state.canGoNext);
}

void CloseMediaSession() {
  if (!session.actions) return;
  session.actions = nullptr;
  vartok_media_close();
}

void RunMediaSessionCall(int call) {
  // A call still queued when the session closed is dropped here.
  if (!session.actions) return;
  const MediaActions& a = *session.actions;
  // Stays null for kEnd, an unknown number or an unset action; call 2 picks Pause.
  void (*run)() = nullptr;
  switch (static_cast<MediaSessionCall>(call)) {
    case MediaSessionCall::kPlay: run = a.Play; break;
    case MediaSessionCall::kPause: run = a.Pause; break;
    case MediaSessionCall::kStop: run = a.Stop; break;
    case MediaSessionCall::kPrevious: run = a.Previous; break;
    case MediaSessionCall::kNext: run = a.Next; break;
    case MediaSessionCall::kEnd: break;
  }
  if (run) run();
}
