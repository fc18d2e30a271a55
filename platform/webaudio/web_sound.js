// The page's half of the web sound library (web_sound.cpp): the audio
// context and its worklet node (player_worklet.mjs), heard through an
// <audio> element, the first gesture that lets sound start, the hint until
// then, the module checks, and the mirror of the worklet's reports. Linked
// into the program with --js-library; the page has compiled openmpt.wasm and
// given it as Module.vartokPlayer ({player, bytes}: page.js) before the
// program runs.
//
//   waiting  --a click, tap or key on the page--> the context made and
//            resumed, the media element played, the worklet's script added
//   --the script added--> the node made (with the state so far)
//   --the context running--> playing: the hint gone, gestures not heeded
//
// Until the node is made, the commands only change the state kept here (the
// modules held, the one attached, paused or not); the node is made with that
// state, its modules loaded afresh, so the current song starts from its
// beginning. From then on each command is posted as it comes, in order.

mergeInto(LibraryManager.library, {
  $VartokSound: {
    rate: 44100,
    context: null,
    node: null,
    sink: null,            // the context's output as a media stream
    audio: null,           // the media element that plays it
    open: false,
    // Made when the device opens: a library's objects are written out as
    // text, where a Map would become a plain object.
    held: null,            // handle -> {bytes, repeat, ramp}, as the worklet holds them
    attached: 0,
    paused: false,
    report: {handle: 0, level: 0, position: 0, underruns: 0},  // the worklet's last
    positions: null,       // handle -> seconds, where each held module stood last
    gestures: ['pointerdown', 'pointerup', 'keydown', 'click', 'touchend'],

    hint: function(text) {
      const hint = document.getElementById('sound-hint');
      if (!hint) return;
      hint.textContent = text;
      hint.hidden = !text;
    },

    post: function(command) {
      if (VartokSound.node) VartokSound.node.port.postMessage(command);
    },

    // A gesture on the page: browsers let an audio context start only in
    // one (a tap counts when it ends), so each tries until it runs. Nothing
    // else is done with the event: the window gets it as before.
    gesture: function() {
      const s = VartokSound;
      if (!s.open) return;
      if (!s.context) {
        try {
          s.context = new AudioContext({sampleRate: s.rate, latencyHint: 'playback'});
        } catch (e) {
          s.context = new AudioContext({latencyHint: 'playback'});  // a rate it will not take
        }
        s.context.onstatechange = VartokSound.stateChanged;
        s.context.audioWorklet.addModule('player_worklet.mjs').then(() => VartokSound.makeNode(),
          error => VartokSound.hint(`The music could not start: ${error.message}`));
      }
      if (s.context.state !== 'running') s.context.resume().catch(() => {});
      // The music is heard through a media element, started here, in the
      // gesture: phones show their lock-screen controls for a playing one.
      if (!s.sink) {
        s.sink = s.context.createMediaStreamDestination();
        s.audio = document.createElement('audio');
        s.audio.srcObject = s.sink.stream;
      }
      if (s.audio.paused) s.audio.play().catch(() => {});
    },

    makeNode: function() {
      const s = VartokSound;
      if (!s.open || s.node) return;
      // The state so far goes with the node, taken before its first
      // quantum, so the song is heard from the first one on.
      const commands = [];
      s.held.forEach((m, handle) => commands.push({op: 'load', handle, bytes: m.bytes, repeat: m.repeat, ramp: m.ramp}));
      if (s.attached) commands.push({op: 'play', handle: s.attached});
      commands.push({op: s.paused ? 'pause' : 'start'});
      s.node = new AudioWorkletNode(s.context, 'vartok-player', {
        numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
        processorOptions: {wasm: Module.vartokPlayer.bytes, commands},
      });
      s.node.port.onmessage = e => {
        s.report = e.data;
        if (s.held.has(e.data.handle)) s.positions.set(e.data.handle, e.data.position);
      };
      s.node.onprocessorerror = () => VartokSound.hint('The music stopped: its player failed.');
      s.node.connect(s.sink);
    },

    // The hint stays, and gestures are listened to, until sound runs.
    stateChanged: function() {
      const s = VartokSound;
      if (!s.context || s.context.state !== 'running') return;
      s.hint('');
      s.stopListening();
    },

    stopListening: function() {
      VartokSound.gestures.forEach(type => window.removeEventListener(type, VartokSound.gesture, true));
    },
  },

  // Secure pages only (https, localhost) may run worklets; elsewhere the
  // page says so and the disk goes on without sound.
  vartok_sound_open__deps: ['$VartokSound'],
  vartok_sound_open: function(rate) {
    const s = VartokSound;
    s.rate = rate;
    s.open = true;
    s.held = new Map();
    s.positions = new Map();
    if (!window.isSecureContext || !window.AudioContext || !window.AudioWorkletNode) {
      s.hint(window.isSecureContext ? 'This browser cannot play the music (no audio worklets).'
                                    : 'The music needs a secure address: open the disk over https or from localhost.');
      return 1;
    }
    s.hint('Tap or press a key to start the music');
    // How the sound stands, for the benchmark and the tests: the audio
    // context's state and rate, whether the media element plays, and the
    // worklet's last report.
    Module['soundState'] = () => Object.assign({context: s.context ? s.context.state : 'none',
                                                sampleRate: s.context ? s.context.sampleRate : 0,
                                                element: s.audio && !s.audio.paused ? 'playing' : 'none'},
                                               s.report);
    s.gestures.forEach(type => window.addEventListener(type, s.gesture, {capture: true, passive: true}));
    return 1;
  },

  // Checks the module with the page's own libopenmpt (the worklet's) and
  // writes how long one pass lasts; 0 when it does not load. A module that
  // loads is held, and every held module but the attached one let go.
  vartok_sound_load__deps: ['$VartokSound'],
  vartok_sound_load: function(handle, at, length, repeat, ramp, seconds) {
    const s = VartokSound;
    const player = Module.vartokPlayer.player;
    const mod = player.open(HEAPU8.subarray(at, at + length), repeat, ramp);
    if (!mod) return 0;
    HEAPF64[seconds >> 3] = player.duration(mod);
    player.close(mod);
    Array.from(s.held.keys()).forEach(h => {
      if (h === s.attached) return;
      s.held.delete(h);
      s.positions.delete(h);
    });
    const bytes = HEAPU8.slice(at, at + length);
    s.held.set(handle, {bytes, repeat: !!repeat, ramp: !!ramp});
    s.post({op: 'load', handle, bytes, repeat: !!repeat, ramp: !!ramp});
    return 1;
  },

  // op: 1 play handle, 2 stop, 3 start, 4 pause (web_sound.cpp's Command).
  vartok_sound_command__deps: ['$VartokSound'],
  vartok_sound_command: function(op, handle) {
    const s = VartokSound;
    if (op === 1) s.attached = handle;
    if (op === 2) s.attached = 0;
    if (op === 3 || op === 4) s.paused = op === 4;
    s.post(op === 1 ? {op: 'play', handle} : {op: ['', '', 'stop', 'start', 'pause'][op]});
  },

  vartok_sound_level__deps: ['$VartokSound'],
  vartok_sound_level: function(handle) {
    return VartokSound.report.handle === handle ? VartokSound.report.level : 0;
  },

  vartok_sound_position__deps: ['$VartokSound'],
  vartok_sound_position: function(handle) {
    return VartokSound.positions.get(handle) || 0;
  },

  vartok_sound_close__deps: ['$VartokSound'],
  vartok_sound_close: function() {
    const s = VartokSound;
    s.post({op: 'close'});
    s.stopListening();
    s.hint('');
    if (s.audio) s.audio.pause();
    if (s.context) s.context.close().catch(() => {});
    s.context = null;
    s.node = null;
    s.sink = null;
    s.audio = null;
    s.open = false;
    s.held.clear();
    s.positions.clear();
    s.attached = 0;
    s.paused = false;
    s.report = {handle: 0, level: 0, position: 0, underruns: 0};
  },
});
