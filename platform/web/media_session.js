// The page's half of the media session (media_session.cpp): the track's
// metadata, the playback state and the action handlers of
// navigator.mediaSession. A handler only queues the call for the program's
// loop (the web host's queue: a mediaCall event, the call in its key field);
// the calls are VartokLine.mediaCall's, by the session's names for them.

mergeInto(LibraryManager.library, {
  $VartokMedia__deps: ['$VartokLine'],
  $VartokMedia: {
    artwork: null,

    // Sets a handler, or takes it away with null; a browser that does not
    // know an action throws, and the rest still hold.
    handle: function(name, handler) {
      try {
        navigator.mediaSession.setActionHandler(name, handler);
      } catch (e) {
      }
    },
  },

  vartok_media_open__deps: ['$VartokMedia'],
  vartok_media_open: function(artwork, size) {
    if (!('mediaSession' in navigator)) return;
    VartokMedia.artwork = [{src: new URL(UTF8ToString(artwork), document.baseURI).href,
                            sizes: `${size}x${size}`, type: 'image/png'}];
  },

  // A call the disk cannot take now (its button disabled) has no handler,
  // so the browser does not offer it.
  vartok_media_publish__deps: ['$VartokMedia', '$VartokWindow'],
  vartok_media_publish: function(playing, title, artist, album, canPlay, canPause, canPrevious, canNext) {
    if (!('mediaSession' in navigator) || !VartokMedia.artwork) return;
    const m = VartokMedia;
    navigator.mediaSession.metadata = new MediaMetadata({
      title: UTF8ToString(title), artist: UTF8ToString(artist), album: UTF8ToString(album), artwork: m.artwork});
    navigator.mediaSession.playbackState = playing ? 'playing' : 'paused';
    const offered = {play: canPlay, pause: canPause, stop: canPause, previoustrack: canPrevious, nexttrack: canNext};
    Object.entries(VartokLine.mediaCall).forEach(([name, call]) => {
      m.handle(name, offered[name] ? () => VartokWindow.push('mediaCall', {key: call}) : null);
    });
  },

  vartok_media_close__deps: ['$VartokMedia'],
  vartok_media_close: function() {
    if (!('mediaSession' in navigator) || !VartokMedia.artwork) return;
    Object.keys(VartokLine.mediaCall).forEach(name => VartokMedia.handle(name, null));
    navigator.mediaSession.metadata = null;
    navigator.mediaSession.playbackState = 'none';
    VartokMedia.artwork = null;
  },
});
