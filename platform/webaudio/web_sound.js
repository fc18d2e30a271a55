// The page's half of the web sound library (web_sound.cpp): the audio
// context and its worklet node (player_worklet.mjs), heard through an
// <audio> element, the first gesture that lets sound start, the hint until
// then, and the module checks. It keeps no player state of its own: the
// library's commands (VartokLine.sound) are forwarded to the node, and the
// worklet's last report is handed back when asked. Linked into the program
// with --js-library; the page has compiled openmpt.wasm and given it as
// Module.vartokPlayer ({player, bytes}: page.js) before the program runs.
//
//   none     --a click, tap or key on the page--> the context made and
//            resumed, the media element played, the worklet's script added
//   --the script added--> ready: the library's next call makes the node,
//            with the commands it sends before (its state so far)
//   --vartok_sound_begin--> running: each command posted as it comes
//   --the context running--> the hint gone, gestures not heeded
mergeInto(LibraryManager.library, {
  $VartokSound__deps: ['$VartokLine'],
  $VartokSound: {
    rate: 44100,
    context: null,
    node: null,
    first: null,           // ready: the commands the node will be made with
    sink: null,            // the context's output as a media stream
    audio: null,           // the media element that plays it
    open: false,
    report: {handle: 0, level: 0, position: 0, underruns: 0},  // the worklet's last
    gestures: ['pointerdown', 'pointerup', 'keydown', 'click', 'touchend'],

    hint: function(text) {
      const hint = document.getElementById('sound-hint');
      if (!hint) return;
      hint.textContent = text;
      hint.hidden = !text;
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
        const context = s.context;
        s.context.audioWorklet.addModule('player_worklet.mjs').then(() => { if (s.context === context) s.first = []; },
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
  // writes how long one pass lasts; 0 when it does not load.
  vartok_sound_check: function(at, length, repeat, ramp, seconds) {
    const player = Module.vartokPlayer.player;
    const mod = player.open(HEAPU8.subarray(at, at + length), repeat, ramp);
    if (!mod) return 0;
    HEAPF64[seconds >> 3] = player.duration(mod);
    player.close(mod);
    return 1;
  },

  vartok_sound_stage__deps: ['$VartokSound', '$VartokLine'],
  vartok_sound_stage: function() {
    const s = VartokSound, stage = VartokLine.workletStage;
    return s.node ? stage.running : s.first ? stage.ready : stage.none;
  },

  // A command of the library, posted to the node, or kept for making it
  // while the worklet is ready; before that there is nothing to tell. A
  // module's bytes go as a copy of their own.
  vartok_sound_send__deps: ['$VartokSound', '$VartokLine'],
  vartok_sound_send: function(op, handle, at, length, repeat, ramp) {
    const s = VartokSound;
    const command = op === VartokLine.sound.load
      ? {op, handle, bytes: HEAPU8.slice(at, at + length), repeat: !!repeat, ramp: !!ramp} : {op, handle};
    if (s.node) s.node.port.postMessage(command);
    else if (s.first) s.first.push(command);
  },

  // The node, made with the commands sent since the worklet was ready, which
  // it takes before its first quantum: the song is heard from the first one
  // on.
  vartok_sound_begin__deps: ['$VartokSound'],
  vartok_sound_begin: function() {
    const s = VartokSound;
    if (!s.first) return;
    s.node = new AudioWorkletNode(s.context, 'vartok-player', {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
      processorOptions: {wasm: Module.vartokPlayer.bytes, commands: s.first},
    });
    s.first = null;
    s.node.port.onmessage = e => { s.report = e.data; };
    s.node.onprocessorerror = () => VartokSound.hint('The music stopped: its player failed.');
    s.node.connect(s.sink);
  },

  vartok_sound_report__deps: ['$VartokSound'],
  vartok_sound_report: function(handle, level, position) {
    const r = VartokSound.report;
    HEAPU32[handle >> 2] = r.handle;
    HEAPU32[level >> 2] = r.level;
    HEAPF64[position >> 3] = r.position;
  },

  vartok_sound_close__deps: ['$VartokSound'],
  vartok_sound_close: function() {
    const s = VartokSound;
    s.stopListening();
    s.hint('');
    if (s.audio) s.audio.pause();
    if (s.context) s.context.close().catch(() => {});
    s.context = null;
    s.node = null;
    s.first = null;
    s.sink = null;
    s.audio = null;
    s.open = false;
    s.report = {handle: 0, level: 0, position: 0, underruns: 0};
  },
});
