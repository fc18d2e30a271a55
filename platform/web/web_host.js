// The page's half of the web host (web_host.cpp): the window's canvas, the
// tab a minimised window leaves at the page's edge, the page's pointer, key
// and visibility events in one queue, the wait between the loop's turns, and
// alert boxes. Linked into the program with --js-library; every number it
// shares with the program (an event's type and fields, the modifier bits, the
// form's key numbers) is named from $VartokLine (platform/webline).
//
// Sizes and places are device pixels, as the form counts its window's:
// a canvas of n times the design's size (VartokLine.design) in device pixels
// shows at that size / devicePixelRatio in CSS pixels, so each of its pixels
// is one of the screen's and a design pixel is an n x n square. The page's
// viewport, in device pixels, is the screen.

mergeInto(LibraryManager.library, {
  $VartokWindow__deps: ['$VartokLine'],
  $VartokWindow: {
    canvas: null,
    context: null,
    frame: null,         // the framebuffer at 1x, drawn n times larger
    tab: null,
    queue: [],           // events as the program reads them (WebEvent)
    wake: null,          // ends the wait under way
    listeners: [],
    shown: false,
    minimized: false,
    place: [0, 0, 1, 1], // left, top, width, height
    lastBox: null,

    // [event.key, event.code that must match ('' for any), the form's key
    // by its name]: the first row that answers wins, so the keypad's rows
    // come first.
    keys: [
      ['+', 'NumpadAdd', 'vkAdd'], ['-', 'NumpadSubtract', 'vkSubtract'], ['0', 'Numpad0', 'vkNumpad0'],
      [' ', '', 'vkSpace'], ['ArrowLeft', '', 'vkLeft'], ['ArrowRight', '', 'vkRight'],
      ['q', '', 'vkQ'], ['Q', '', 'vkQ'], ['=', '', 'vkOemPlus'], ['+', '', 'vkOemPlus'], ['-', '', 'vkOemMinus'],
      ['0', '', 'vk0'], ['MediaTrackNext', '', 'vkMediaNextTrack'], ['MediaTrackPrevious', '', 'vkMediaPrevTrack'],
      ['MediaStop', '', 'vkMediaStop'], ['MediaPlayPause', '', 'vkMediaPlayPause'],
    ],

    // Queues an event of this type (a name of VartokLine.event) with the
    // fields given ({x, y, key, ...}); the others are 0.
    push: function(type, fields) {
      VartokWindow.queue.push(VartokLine.eventFields.map(
        name => name === 'type' ? VartokLine.event[type] : fields[name] || 0));
      if (VartokWindow.wake) VartokWindow.wake();
    },

    modifiers: function(e) {
      const bit = VartokLine.modifier;
      return (e.shiftKey ? bit.shift : 0) | (e.altKey ? bit.alt : 0) | (e.ctrlKey ? bit.ctrl : 0);
    },

    // A pointer event in the window's and the page's device pixels.
    pointer: function(type, e) {
      if (!e.isPrimary) return;
      const ratio = window.devicePixelRatio || 1;
      const r = VartokWindow.canvas.getBoundingClientRect();
      VartokWindow.push(type, {
        x: Math.floor((e.clientX - r.left) * ratio), y: Math.floor((e.clientY - r.top) * ratio),
        pageX: Math.floor(e.clientX * ratio), pageY: Math.floor(e.clientY * ratio),
        button: e.button < 0 ? 0 : e.button, buttons: e.buttons, modifiers: VartokWindow.modifiers(e)});
    },

    keyOf: function(e) {
      const keys = VartokWindow.keys;
      for (let i = 0; i < keys.length; ++i)
        if (e.key === keys[i][0] && (keys[i][1] === '' || e.code === keys[i][1])) return VartokLine.key[keys[i][2]];
      return 0;
    },

    listen: function(target, type, handler, options) {
      target.addEventListener(type, handler, options);
      VartokWindow.listeners.push([target, type, handler, options]);
    },

    // The canvas's size and place on the page for the device pixel ratio of
    // now: whole device pixels, shown one to one.
    restyle: function() {
      const ratio = window.devicePixelRatio || 1;
      const place = VartokWindow.place;
      const left = place[0], top = place[1], width = place[2], height = place[3];
      const style = VartokWindow.canvas.style;
      style.left = (left / ratio) + 'px';
      style.top = (top / ratio) + 'px';
      style.width = (width / ratio) + 'px';
      style.height = (height / ratio) + 'px';
    },

    showTab: function() {
      const w = VartokWindow;
      w.canvas.hidden = !w.shown || w.minimized;
      if (w.tab) w.tab.hidden = !w.shown || !w.minimized;
    },
  },

  vartok_web_open__deps: ['$VartokWindow'],
  vartok_web_open: function() {
    const w = VartokWindow;
    w.canvas = document.getElementById('window');
    w.context = w.canvas.getContext('2d', {alpha: false});
    w.frame = document.createElement('canvas');
    w.tab = document.getElementById('tab');
    const c = w.canvas;
    // The window takes its pointer until the button comes up, as a desktop
    // window captures the mouse; a touch on it neither scrolls nor zooms the
    // page, and the right button is the window's.
    w.listen(c, 'pointerdown', e => {
      if (e.isPrimary) c.setPointerCapture(e.pointerId);
      w.pointer('pointerDown', e);
      e.preventDefault();
    });
    w.listen(c, 'pointermove', e => w.pointer('pointerMove', e));
    w.listen(c, 'pointerup', e => w.pointer('pointerUp', e));
    w.listen(c, 'pointercancel', e => w.pointer('pointerUp', e));
    w.listen(c, 'pointerleave', e => { if (e.isPrimary) w.push('pointerLeave', {}); });
    w.listen(c, 'contextmenu', e => e.preventDefault());
    // A key the window answers is the window's: the page neither scrolls nor
    // zooms with it. A held key counts once.
    w.listen(document, 'keydown', e => {
      if (!w.shown || w.minimized) return;
      const key = w.keyOf(e);
      if (!key) return;
      e.preventDefault();
      if (!e.repeat) w.push('keyDown', {modifiers: w.modifiers(e), key});
    });
    w.listen(document, 'visibilitychange', () => w.push('shown', {}));
    w.listen(window, 'resize', () => { w.restyle(); w.push('viewport', {}); });
    if (w.tab) w.listen(w.tab, 'click', () => {
      w.minimized = false;
      w.showTab();
      w.push('shown', {});
    });
  },

  vartok_web_close__deps: ['$VartokWindow'],
  vartok_web_close: function() {
    VartokWindow.listeners.forEach(l => l[0].removeEventListener(l[1], l[2], l[3]));
    VartokWindow.listeners = [];
    VartokWindow.queue = [];
  },

  vartok_web_show__deps: ['$VartokWindow'],
  vartok_web_show: function(shown) {
    VartokWindow.shown = !!shown;
    if (!shown) VartokWindow.minimized = false;
    VartokWindow.showTab();
  },

  vartok_web_place__deps: ['$VartokWindow'],
  vartok_web_place: function(left, top, width, height) {
    const w = VartokWindow;
    w.place = [left, top, width, height];
    // A new size empties the canvas; the next present fills all of it.
    if (w.canvas.width !== width) w.canvas.width = width;
    if (w.canvas.height !== height) w.canvas.height = height;
    w.restyle();
  },

  vartok_web_title: function(title) {
    document.title = UTF8ToString(title);
  },

  vartok_web_icon__deps: ['$VartokWindow'],
  vartok_web_icon: function(rgba, width, height) {
    const tab = VartokWindow.tab;
    const icon = tab && tab.querySelector('canvas');
    if (!icon) return;
    icon.width = width;
    icon.height = height;
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    icon.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(bytes), width, height), 0, 0);
  },

  vartok_web_present__deps: ['$VartokWindow'],
  vartok_web_present: function(rgba, frameWidth, frameHeight, x, y, w, h, scale) {
    const win = VartokWindow;
    if (win.frame.width !== frameWidth) win.frame.width = frameWidth;
    if (win.frame.height !== frameHeight) win.frame.height = frameHeight;
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, frameWidth * frameHeight * 4);
    win.frame.getContext('2d').putImageData(new ImageData(bytes, frameWidth, frameHeight), 0, 0, x, y, w, h);
    // Every pixel an n x n square: no smoothing between them.
    win.context.imageSmoothingEnabled = false;
    win.context.drawImage(win.frame, x, y, w, h, x * scale, y * scale, w * scale, h * scale);
  },

  vartok_web_cursor__deps: ['$VartokWindow'],
  vartok_web_cursor: function(hand) {
    VartokWindow.canvas.style.cursor = hand ? 'pointer' : 'default';
  },

  vartok_web_minimize__deps: ['$VartokWindow'],
  vartok_web_minimize: function(minimized) {
    VartokWindow.minimized = !!minimized;
    VartokWindow.showTab();
    VartokWindow.push('shown', {});
  },

  vartok_web_on_screen__deps: ['$VartokWindow'],
  vartok_web_on_screen: function() {
    const w = VartokWindow;
    return w.shown && !w.minimized && document.visibilityState === 'visible' ? 1 : 0;
  },

  vartok_web_pixel_ratio: function() {
    return window.devicePixelRatio || 1;
  },

  vartok_web_viewport: function(size) {
    const ratio = window.devicePixelRatio || 1;
    const root = document.documentElement;
    HEAP32[size >> 2] = Math.floor(root.clientWidth * ratio);
    HEAP32[(size >> 2) + 1] = Math.floor(root.clientHeight * ratio);
  },

  vartok_web_pending__deps: ['$VartokWindow'],
  vartok_web_pending: function() {
    return VartokWindow.queue.length ? 1 : 0;
  },

  vartok_web_next_event__deps: ['$VartokWindow'],
  vartok_web_next_event: function(event) {
    const e = VartokWindow.queue.shift();
    if (!e) return 0;
    HEAP32.set(e, event >> 2);
    return 1;
  },

  // Sleeps the program (Asyncify) until an event comes, the timeout passes
  // (-1: none) or, when a frame waits to be presented, the next animation
  // frame. Browsers hold animation frames back in a hidden tab; the timeout
  // still runs there.
  vartok_web_wait__deps: ['$VartokWindow'],
  vartok_web_wait: function(timeoutMs, frame) {
    return Asyncify.handleSleep(wakeUp => {
      const w = VartokWindow;
      let timer = 0, request = 0;
      const end = () => {
        if (w.wake !== end) return;
        w.wake = null;
        if (timer) clearTimeout(timer);
        if (request) cancelAnimationFrame(request);
        wakeUp();
      };
      w.wake = end;
      if (w.queue.length) { setTimeout(end, 0); return; }
      if (timeoutMs >= 0) timer = setTimeout(end, Math.min(timeoutMs, 0x7FFFFFFF));
      if (frame) request = requestAnimationFrame(end);
    });
  },

  vartok_web_alert__deps: ['$VartokWindow'],
  vartok_web_alert: function(caption, text) {
    const box = {caption: UTF8ToString(caption), text: UTF8ToString(text)};
    VartokWindow.lastBox = box;
    window.alert(box.caption + '\n\n' + box.text);
  },

  // The page's own end (page.js) hears how the program ended and the last
  // box it showed.
  vartok_web_ended__deps: ['$VartokWindow'],
  vartok_web_ended: function(status) {
    const w = VartokWindow;
    w.shown = false;
    w.showTab();
    if (Module['onEnded']) Module['onEnded'](status, w.lastBox);
  },
});
