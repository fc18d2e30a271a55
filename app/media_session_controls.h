// The disk in the web page's media session: its state and actions
// (app/media_controls.h) in navigator.mediaSession
// (platform/web/media_session.h), with the disk's icon as every track's
// picture.
#pragma once

// After start-up: puts the disk in the page's media session and publishes its
// state after every turn of the loop and every call. Nothing when start-up
// failed.
void OpenMediaSessionControls();
// At the end, after the loop.
void CloseMediaSessionControls();
