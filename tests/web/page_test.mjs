// The web page in Debian's chromium and firefox-esr, driven by puppeteer-core
// (firefox over WebDriver BiDi): the first
// picture against the desktop program's, the window at a phone's pixel
// ratio, touch, keys, dragging, minimise and quit, the music from the first
// gesture on and the media session, and what the page says when its pack
// is missing or damaged, a module does not load or the program fails to
// start. Any error the page throws fails the test that caused it.
//   usage: node --test tests/web/page_test.mjs (run.sh sets the environment)
//   VARTOK_URL    the served site, e.g. http://127.0.0.1:8123/
//   VARTOK_FIRST  the desktop's window picture right after start-up (a BMP)
//   VARTOK_PACK   the data.dat the desktop build made
//   VARTOK_SITE   the built site's folder, which the offline cases serve
//                 on ports of their own (the next two after VARTOK_URL's)
import assert from 'node:assert/strict';
import {spawn} from 'node:child_process';
import {once} from 'node:events';
import {cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {get} from 'node:http';
import {connect} from 'node:net';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';
import {pathToFileURL} from 'node:url';
import {deflateSync, inflateSync} from 'node:zlib';
import puppeteer from 'puppeteer-core';

const url = process.env.VARTOK_URL;
// The numbers the program and the page's scripts share, as the build wrote
// them for the site.
const line = await import(pathToFileURL(join(process.env.VARTOK_SITE, 'web_line.mjs')).href);
const W = line.design.width, H = line.design.height;
// The turning picture (PaintBox4) moves from frame to frame, and the meters'
// twenty segments show the level once their timer ticks: before the first
// gesture nothing plays and none is lit. The rest of the first picture is the desktop's.
const effect = {left: 8, top: 20, right: 288, bottom: 171};
const meters = {left: 144, top: 190, right: 264, bottom: 198};
const inside = (x, y, r) => x >= r.left && x < r.right && y >= r.top && y < r.bottom;

// Waits until the window shows its skin (the scroller's dark slot at 9, 7).
async function waitForWindow(page) {
  await page.waitForFunction(() => {
    const c = document.getElementById('window');
    if (c.hidden) return false;
    const n = c.width / 296;
    const p = c.getContext('2d').getImageData(9 * n, 7 * n, 1, 1).data;
    return p[0] === 0x37 && p[1] === 0x3F && p[2] === 0x47;
  }, {timeout: 10000});
}

// Bytes out of the page (what get returns there, a typed array) as a
// Buffer. They cross as base64: a list of numbers is slow over WebDriver BiDi.
async function bytesFrom(page, get) {
  const handle = await page.evaluateHandle(get);
  const text = await page.evaluate(data => {
    let out = '';
    for (let i = 0; i < data.length; i += 0x8000) out += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return btoa(out);
  }, handle);
  await handle.dispose();
  return Buffer.from(text, 'base64');
}

// The canvas's backing store as 0xRRGGBB numbers, row by row.
async function canvasPixels(page) {
  const bytes = await bytesFrom(page, () => {
    const c = document.getElementById('window');
    return c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  });
  const out = [];
  for (let i = 0; i < bytes.length; i += 4) out.push(bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2]);
  return out;
}

// The window's place and size on the page, in CSS pixels.
async function windowBox(page) {
  return page.evaluate(() => {
    const c = document.getElementById('window');
    const r = c.getBoundingClientRect();
    return {left: r.left, top: r.top, width: r.width, height: r.height, canvasWidth: c.width,
            canvasHeight: c.height, hidden: c.hidden};
  });
}

// A rectangle of design pixels out of a 1x picture.
function region(pixels, width, {left, top, right, bottom}) {
  const out = [];
  for (let y = top; y < bottom; ++y) out.push(...pixels.slice(y * width + left, y * width + right));
  return out;
}
const titlePanel = {left: 8, top: 174, right: 166, bottom: 187};

// The design pixels of a picture at n x: each square's top-left pixel.
function design(pixels, n) {
  const out = [];
  for (let y = 0; y < H; ++y)
    for (let x = 0; x < W; ++x) out.push(pixels[n * y * n * W + n * x]);
  return out;
}

// A BMP as 0xRRGGBB numbers, top row first (24 or 32 bits a pixel).
function readBmp(bytes) {
  const offset = bytes.readUInt32LE(10), width = bytes.readInt32LE(18), height = bytes.readInt32LE(22);
  const bits = bytes.readUInt16LE(28), step = bits / 8;
  const rows = Math.abs(height), pitch = Math.ceil(width * step / 4) * 4;
  const out = [];
  for (let y = 0; y < rows; ++y) {
    const row = offset + (height > 0 ? rows - 1 - y : y) * pitch;
    for (let x = 0; x < width; ++x) {
      const at = row + x * step;
      out.push(bytes[at + 2] << 16 | bytes[at + 1] << 8 | bytes[at]);
    }
  }
  return {width, height: rows, pixels: out};
}

// The served pack with its inner pack changed by edit (a Buffer to change in
// place), stored again as the pack stores it: the compressed length, the
// expanded length, the zlib stream.
function packWith(edit) {
  const stored = readFileSync(process.env.VARTOK_PACK);
  const inner = inflateSync(stored.subarray(8));
  edit(inner);
  const compressed = deflateSync(inner);
  const header = Buffer.alloc(8);
  header.writeUInt32LE(compressed.length, 0);
  header.writeUInt32LE(inner.length, 4);
  return Buffer.concat([header, compressed]);
}

// The inner pack with the modules' bytes overwritten (all of them, or all
// but the first entry's): entries are a name line, a 32-bit length and the
// bytes, one after the other from the header on.
function damageModules(keepFirst) {
  return inner => {
    let at = 43, first = true;
    while (at < inner.length) {
      const end = inner.indexOf(10, at);
      const size = inner.readUInt32LE(end + 1);
      const data = inner.subarray(end + 5, end + 5 + size);
      const module = data.subarray(0, 17).toString('latin1') === 'Extended Module: ' ||
                     data.subarray(0, 4).toString('latin1') === 'IMPM';
      if (module && !(keepFirst && first)) data.fill(0x5A);
      first = false;
      at = end + 5 + size;
    }
  };
}

// The title and author of the song at this place in the running order, as
// its description gives them.
function song(place) {
  const order = readFileSync('assets/songs/order.txt', 'latin1').split('\n').filter(l => l.trim() && !l.startsWith('#'));
  const text = readFileSync(`assets/songs/${order[place].trim()}.song`, 'latin1');
  const field = name => text.match(new RegExp(`^${name}\\s+(.+)$`, 'm'))[1].trim();
  return {title: field('title'), artist: field('author')};
}

const pause = ms => new Promise(r => setTimeout(r, ms));

// How long a case waits for the page to follow a step (a song loaded, a
// state sent on) before it calls the step failed; a case whose page follows
// at once waits no longer than that.
const followWithin = 10000;

// Waits up to ms for the meters to light (lit) or to fall dark again (not
// lit), dark being their picture with nothing heard; answers their picture
// then.
async function metersBecome(page, dark, lit, ms) {
  // The picture that answered is the one returned: meters that light on a
  // note may fall dark again between two notes.
  const since = Date.now();
  let now = await metersNow(page);
  while ((now !== dark) !== lit && Date.now() - since < ms) {
    await pause(50);
    now = await metersNow(page);
  }
  return now;
}

// Run in the page before its scripts: keeps the media session's handlers as
// the page sets them (window.mediaHandlers), for a case to call as a phone's
// lock screen or a laptop's media keys would.
function keepMediaHandlers() {
  const set = navigator.mediaSession.setActionHandler.bind(navigator.mediaSession);
  window.mediaHandlers = {};
  navigator.mediaSession.setActionHandler = (name, handler) => {
    window.mediaHandlers[name] = handler;
    set(name, handler);
  };
}

// A server of the site (web/serve.mjs) that a case can stop: over folder,
// on port, taking connections once this resolves.
async function serveSite(folder, port) {
  const server = spawn(process.execPath, ['web/serve.mjs', folder, String(port)], {stdio: 'ignore'});
  const answers = () => new Promise(resolve => {
    const socket = connect(port, '127.0.0.1', () => { socket.end(); resolve(true); });
    socket.on('error', () => resolve(false));
  });
  for (let i = 0; i < 50 && !(await answers()); ++i) await pause(100);
  return {at: `http://127.0.0.1:${port}/`,
          stop: async () => {
            if (server.exitCode !== null || server.signalCode !== null) return;
            const exited = once(server, 'exit');
            server.kill();
            await exited;
          }};
}

// Waits until the service worker the page registered, if it did, is
// active (ten seconds at most): chromium's DevTools connection answers
// nothing more once a context is closed under a worker still installing.
const settle = page => page.evaluate(() => Promise.race([
  typeof keeping === 'object' && keeping !== null && keeping.then(r => r && navigator.serviceWorker.ready),
  new Promise(resolve => setTimeout(resolve, 10000))])).catch(() => {});

// Waits until the page's site is kept for offline visits: its service
// worker has cached every file and answers the page.
const waitForKeeping = page =>
  page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 30000});

// Asks the page again, until ask answers true or ten seconds pass, through
// the page's own reloads (which end the context an answer was asked in).
async function until(page, ask, what) {
  const since = Date.now();
  for (;;) {
    const answer = await page.evaluate(ask).catch(() => false);
    if (answer) return;
    assert.ok(Date.now() - since < 10000, what);
    await pause(100);
  }
}

// The meters' segments as the canvas shows them at 1x, as one string.
const metersNow = page => page.evaluate(({left, top, right, bottom}) =>
  document.getElementById('window').getContext('2d').getImageData(left, top, right - left, bottom - top).data.join(),
  meters);

test('the server answers an address it cannot decode with 400, one outside the site with 404, and goes on', async () => {
  const {hostname, port} = new URL(url);
  // The path as it is written, which fetch would tidy first.
  const status = path => new Promise((resolve, reject) =>
    get({host: hostname, port, path}, r => { r.resume(); resolve(r.statusCode); }).on('error', reject));
  const asked = {};
  for (const path of ['/%', '/%E0%A4%A', '//', '/a%2F..%2F..%2Fetc%2Fpasswd', '/']) asked[path] = await status(path);
  assert.deepEqual(asked, {'/%': 400, '/%E0%A4%A': 400, '//': 400, '/a%2F..%2F..%2Fetc%2Fpasswd': 404, '/': 200});
});

// Every case runs in each browser but the phone's, whose touch and pixel
// ratio only chromium emulates, and the sound's.
// sound: the browser plays here, where there is no sound card (chromium
// renders to a stand-in device; firefox-esr starts no audio context without
// one). Both reach the site also as http://vartok.test:PORT/, an address that
// is neither https nor localhost.
const browsers = [
  {name: 'chromium', touch: true, sound: true,
   launch: {executablePath: process.env.VARTOK_CHROMIUM || '/usr/bin/chromium',
            args: ['--no-sandbox', '--disable-gpu', '--mute-audio', '--host-resolver-rules=MAP vartok.test 127.0.0.1']}},
  {name: 'firefox-esr', touch: false, sound: false,
   launch: {browser: 'firefox', protocol: 'webDriverBiDi',
            executablePath: process.env.VARTOK_FIREFOX || '/usr/bin/firefox-esr',
            extraPrefsFirefox: {'network.dns.localDomains': 'vartok.test'}}},
];
const chromiumOnly = 'touch is emulated in chromium only';
const noSound = 'no audio context runs in this browser without a sound card';

for (const kind of browsers) describe(kind.name, () => {
  let browser;
  before(async () => { browser = await puppeteer.launch({headless: true, ...kind.launch}); });
  after(async () => { if (browser) await browser.close(); });

  // A page at a viewport, with its errors and alert boxes kept. files, when
  // given, answers the requests for some of the site's files (by name)
  // instead of the server: a {status, body} to send for each.
  // Each page has a browser context of its own, so the service worker one
  // page leaves does not answer the next one's requests.
  // before, when given, runs in the page before its own scripts.
  // A page in the browser's own context instead (shared), for what a
  // browser offers only outside private windows.
  async function open({width = 1000, height = 700, ratio = 1, touch = false, files, at = url, before,
                       shared = false} = {}) {
    const context = shared ? browser.defaultBrowserContext() : await browser.createBrowserContext();
    const page = await context.newPage();
    const closePage = page.close.bind(page);
    page.close = async () => {
      await settle(page);
      await closePage();
      if (!shared) await context.close();
    };
    const seen = {errors: [], boxes: []};
    page.on('pageerror', e => seen.errors.push(e.message));
    page.on('dialog', d => { seen.boxes.push(d.message()); d.accept(); });
    await page.setViewport({width, height, deviceScaleFactor: ratio, isMobile: touch, hasTouch: touch});
    if (before) await page.evaluateOnNewDocument(before);
    if (files) {
      await page.setRequestInterception(true);
      page.on('request', r => {
        const answer = files[new URL(r.url()).pathname.split('/').pop()];
        if (answer) r.respond({status: answer.status, contentType: 'application/octet-stream', body: answer.body});
        else r.continue();
      });
    }
    await page.goto(at);
    return {page, seen};
  }

  test('the first picture at 1x is the desktop program\'s, the turning picture aside', async () => {
    const {page, seen} = await open();
    await waitForWindow(page);
    const shown = await canvasPixels(page);
    const desktop = readBmp(readFileSync(process.env.VARTOK_FIRST));
    assert.equal(desktop.width, W);
    assert.equal(desktop.height, H);
    const box = await windowBox(page);
    assert.deepEqual([box.canvasWidth, box.canvasHeight, box.width, box.height], [W, H, W, H]);
    const differing = [];
    for (let y = 0; y < H; ++y)
      for (let x = 0; x < W; ++x) {
        if (inside(x, y, effect) || inside(x, y, meters)) continue;
        if (shown[y * W + x] !== desktop.pixels[y * W + x]) differing.push([x, y]);
      }
    assert.deepEqual(differing.slice(0, 10), [], `${differing.length} pixels differ`);
    assert.equal(await page.title(), 'Vartok #1');
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test('at a phone\'s 390 x 844 and pixel ratio 3 the window shows at 3x, crisp, and a tap on next changes the title and starts the music',
       {skip: !kind.touch && chromiumOnly}, async () => {
    const {page, seen} = await open({width: 390, height: 844, ratio: 3, touch: true});
    await waitForWindow(page);
    const box = await windowBox(page);
    assert.deepEqual([box.canvasWidth, box.canvasHeight, box.width, box.height], [3 * W, 3 * H, W, H]);
    assert.ok(box.left >= 0 && box.left + box.width <= 390, `the window lies on the page: ${JSON.stringify(box)}`);
    // Placed on whole device pixels (to the 1/64 CSS pixel that layout keeps).
    const device = v => Math.round(v * 3) / 3;
    assert.ok(Math.abs(box.left - device(box.left)) < 1 / 64 && Math.abs(box.top - device(box.top)) < 1 / 64,
              JSON.stringify(box));

    // The screen itself, read back: every design pixel outside the turning
    // picture is a uniform 3 x 3 square of the screenshot.
    const shot = await page.screenshot({encoding: 'base64', clip: {x: device(box.left), y: device(box.top), width: W, height: H}});
    const screen = await page.evaluate(async data => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + data;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width, c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return {width: img.width, height: img.height, data: Array.from(g.getImageData(0, 0, img.width, img.height).data)};
    }, shot);
    assert.deepEqual([screen.width, screen.height], [3 * W, 3 * H]);
    const at = (x, y) => {
      const i = (y * screen.width + x) * 4;
      return screen.data[i] << 16 | screen.data[i + 1] << 8 | screen.data[i + 2];
    };
    let mixed = 0;
    for (let y = 0; y < H; ++y)
      for (let x = 0; x < W; ++x) {
        if (inside(x, y, effect)) continue;
        const c = at(3 * x, 3 * y);
        for (let k = 0; k < 9; ++k)
          if (at(3 * x + k % 3, 3 * y + Math.floor(k / 3)) !== c) { ++mixed; break; }
      }
    assert.equal(mixed, 0, `${mixed} design pixels are not a uniform 3 x 3 square`);

    const before = await canvasPixels(page);
    await page.touchscreen.tap(box.left + 66, box.top + 193);  // next
    await new Promise(r => setTimeout(r, 300));
    const afterTap = await canvasPixels(page);
    assert.notDeepEqual(region(design(afterTap, 3), W, titlePanel), region(design(before, 3), W, titlePanel),
                        'the title panel changed');
    // That tap was the first gesture: the music starts with it.
    await page.waitForFunction(() => document.getElementById('sound-hint').hidden && Module.soundState().level > 0,
                               {timeout: 10000});
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test('the two secret spots, tapped in order, open the hidden part, and a tap on its picture leaves it',
       {skip: !kind.touch && chromiumOnly}, async () => {
    const {page, seen} = await open({width: 390, height: 844, ratio: 3, touch: true});
    await waitForWindow(page);
    const box = await windowBox(page);
    const hiddenPart = {left: 188, top: 20, right: 288, bottom: 171};
    const tap = async (x, y) => {
      await page.touchscreen.tap(box.left + x, box.top + y);
      await new Promise(r => setTimeout(r, 150));
    };
    const shown = async () => region(design(await canvasPixels(page), 3), W, hiddenPart);
    const playing = await shown();
    await tap(108, 192);  // the first spot
    await tap(187, 184);  // the second
    await tap(33, 193);   // play
    const hidden = await shown();
    assert.notDeepEqual(hidden, playing);
    // The hidden part's background, where its text leaves it.
    assert.ok(hidden.includes(0x222B4D), 'the hidden part\'s colour');
    await tap(100, 100);  // its picture
    assert.ok(!(await shown()).includes(0x222B4D), 'back to the turning picture');
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test('the first click on the page starts the music: the hint goes, the meters move with it, pause silences them',
       {skip: !kind.sound && noSound}, async () => {
    const {page, seen} = await open();
    await waitForWindow(page);
    assert.equal(await page.$eval('#sound-hint', e => e.hidden ? '' : e.textContent),
                 'Tap or press a key to start the music');
    const dark = await metersNow(page);
    await new Promise(r => setTimeout(r, 300));
    assert.equal(await metersNow(page), dark, 'nothing is heard before the gesture');
    await page.mouse.click(990, 690);  // the page, beside the window
    await page.waitForFunction(() => document.getElementById('sound-hint').hidden, {timeout: 10000});
    // Lit segments come and go with the music: several pictures of them in
    // a second, none of them the dark one.
    const box = await windowBox(page);
    const seenStates = new Set();
    for (let i = 0; i < 20 && seenStates.size < 3; ++i) {
      await new Promise(r => setTimeout(r, 100));
      const now = await metersNow(page);
      if (now !== dark) seenStates.add(now);
    }
    assert.ok(seenStates.size >= 3, `the meters showed ${seenStates.size} lit pictures`);
    // Heard through a media element, at the desktop's rate.
    const state = await page.evaluate(() => Module.soundState());
    assert.deepEqual([state.context, state.element, state.sampleRate], ['running', 'playing', 44100]);
    await page.mouse.click(box.left + 47, box.top + 193);  // pause
    assert.equal(await metersBecome(page, dark, false, 3000), dark, 'paused, the meters fall dark');
    await new Promise(r => setTimeout(r, 300));
    assert.equal(await metersNow(page), dark, 'and stay dark');
    await page.mouse.click(box.left + 33, box.top + 193);  // play
    assert.notEqual(await metersBecome(page, dark, true, 3000), dark, 'playing again');
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test('a key as the first gesture does what it does to the window and starts the music',
       {skip: !kind.sound && noSound}, async () => {
    const {page, seen} = await open();
    await waitForWindow(page);
    const dark = await metersNow(page);
    const title = region(await canvasPixels(page), W, titlePanel);
    await page.keyboard.press('ArrowRight');  // next
    await page.waitForFunction(() => document.getElementById('sound-hint').hidden, {timeout: 10000});
    assert.notEqual(await metersBecome(page, dark, true, followWithin), dark, 'the meters light');
    assert.notDeepEqual(region(await canvasPixels(page), W, titlePanel), title, 'the next song\'s title');
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test('on an address that is neither https nor localhost the page says the music needs one', async () => {
    const {page, seen} = await open({at: url.replace('127.0.0.1', 'vartok.test')});
    await waitForWindow(page);
    assert.equal(await page.$eval('#sound-hint', e => e.hidden ? '' : e.textContent),
                 'The music needs a secure address: open the disk over https or from localhost.');
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test('a module the player cannot load gives the designed failure, at start-up and on a track change', async () => {
    const cases = [
      {name: 'at start-up', pack: packWith(damageModules(false))},
      {name: 'on a track change', pack: packWith(damageModules(true)), then: page => page.keyboard.press('ArrowRight')},
    ];
    for (const c of cases) {
      const {page, seen} = await open({files: {'data.dat': {status: 200, body: c.pack}}});
      if (c.then) {
        await waitForWindow(page);
        await c.then(page);
      }
      await page.waitForFunction(() => !document.getElementById('notice-button').hidden, {timeout: 10000});
      assert.deepEqual(seen.boxes, ['Error!\n\nError loading module'], c.name);
      assert.equal(await page.$eval('#notice-text', e => e.textContent), 'Vartok #1 stopped.', c.name);
      assert.deepEqual(seen.errors, [], c.name);
      await page.close();
    }
  });

  test('the media session names the song, its author, the album and the icon, and follows next and pause', async () => {
    const {page, seen} = await open();
    await waitForWindow(page);
    const session = () => page.evaluate(() => {
      const m = navigator.mediaSession;
      return m.metadata && {title: m.metadata.title, artist: m.metadata.artist, album: m.metadata.album,
                            artwork: m.metadata.artwork.map(a => `${new URL(a.src).pathname} ${a.sizes} ${a.type}`),
                            state: m.playbackState};
    });
    const expect = (place, state) => ({...song(place), album: 'Vartok #1',
                                       artwork: ['/icon_256.png 256x256 image/png'], state});
    const becomes = async (want, what) => {
      const since = Date.now();
      while (JSON.stringify(await session()) !== JSON.stringify(want) && Date.now() - since < followWithin)
        await new Promise(r => setTimeout(r, 50));
      assert.deepEqual(await session(), want, what);
    };
    await becomes(expect(0, 'playing'), 'the first song');
    const box = await windowBox(page);
    await page.mouse.click(box.left + 66, box.top + 193);  // next
    await becomes(expect(1, 'playing'), 'the next song');
    await page.mouse.click(box.left + 47, box.top + 193);  // pause
    await becomes(expect(1, 'paused'), 'paused');
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test('the media session\'s actions run the disk\'s: next, previous, pause, play and stop', async () => {
    const {page, seen} = await open({before: keepMediaHandlers});
    await waitForWindow(page);
    const now = () => page.evaluate(() => ({
      title: navigator.mediaSession.metadata && navigator.mediaSession.metadata.title,
      state: navigator.mediaSession.playbackState,
    }));
    const steps = [
      [null, {title: song(0).title, state: 'playing'}],
      ['nexttrack', {title: song(1).title, state: 'playing'}],
      ['nexttrack', {title: song(2).title, state: 'playing'}],
      ['previoustrack', {title: song(1).title, state: 'playing'}],
      ['pause', {title: song(1).title, state: 'paused'}],
      ['play', {title: song(1).title, state: 'playing'}],
      ['stop', {title: song(1).title, state: 'paused'}],
    ];
    for (const [action, want] of steps) {
      if (action) await page.evaluate(name => window.mediaHandlers[name]({action: name}), action);
      const since = Date.now();
      while (JSON.stringify(await now()) !== JSON.stringify(want) && Date.now() - since < followWithin) await pause(50);
      assert.deepEqual(await now(), want, `after ${action}`);
      // The disk's buttons are always there, so every action is offered.
      assert.deepEqual(await page.evaluate(() => Object.keys(window.mediaHandlers).filter(n => window.mediaHandlers[n]).sort()),
                       ['nexttrack', 'pause', 'play', 'previoustrack', 'stop'], `after ${action}`);
    }
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  // Each of the page's event types, raised as a visitor would, and what the
  // program did with it.
  test('every event the page queues reaches the program: what each one did', async () => {
    const {page, seen} = await open({before: keepMediaHandlers});
    await waitForWindow(page);
    let box = await windowBox(page);
    const title = async () => region(await canvasPixels(page), W, titlePanel);
    const changes = async (what, act) => {
      const before = JSON.stringify(await title());
      await act();
      const since = Date.now();
      while (JSON.stringify(await title()) === before && Date.now() - since < followWithin) await pause(50);
      assert.notEqual(JSON.stringify(await title()), before, what);
    };
    const picture = async () => JSON.stringify(region(await canvasPixels(page), W, effect));
    const steps = {
      pointerMove: async () => {
        await page.mouse.move(box.left + 66, box.top + 193);  // over next
        await page.waitForFunction(() => document.getElementById('window').style.cursor === 'pointer');
      },
      pointerLeave: async () => {
        await page.mouse.move(box.left + 66, box.top - 20);  // off the window, straight up
        await page.waitForFunction(() => document.getElementById('window').style.cursor === 'default');
      },
      pointerDown: async () => {
        // Held on the top bar, the window follows the pointer.
        await page.mouse.move(box.left + 230, box.top + 3);
        await page.mouse.down();
        await page.mouse.move(box.left + 231, box.top + 3);
        await page.mouse.move(box.left + 251, box.top + 23, {steps: 4});
        const moved = await windowBox(page);
        assert.deepEqual([moved.left - box.left, moved.top - box.top], [20, 20], 'dragged');
        box = moved;
      },
      pointerUp: async () => {
        // Let go, it stays where it is.
        await page.mouse.up();
        await page.mouse.move(box.left + 200, box.top + 40, {steps: 4});
        const after = await windowBox(page);
        assert.deepEqual([after.left, after.top], [box.left, box.top], 'let go');
      },
      keyDown: () => changes('the right arrow', () => page.keyboard.press('ArrowRight')),
      mediaCall: () => changes('the session\'s next track', () =>
        page.evaluate(() => window.mediaHandlers.nexttrack({action: 'nexttrack'}))),
      shown: async () => {
        await page.mouse.click(box.left + 270, box.top + 12);  // minimise
        await page.waitForFunction(() => document.getElementById('window').hidden);
        await page.click('#tab');
        await page.waitForFunction(() => !document.getElementById('window').hidden);
        const before = await picture();
        await pause(250);
        assert.notEqual(await picture(), before, 'shown again, the picture turns');
      },
      viewport: async () => {
        // A page too small for the window where it stands moves it in.
        await page.setViewport({width: W + 20, height: H + 20});
        await page.waitForFunction(width => {
          const r = document.getElementById('window').getBoundingClientRect();
          return r.left >= 0 && r.right <= width;
        }, {}, W + 20);
        box = await windowBox(page);
      },
    };
    assert.deepEqual(Object.keys(steps).sort(), Object.keys(line.event).sort(), 'a step for every event type');
    for (const [name, step] of Object.entries(steps)) await step().catch(e => assert.fail(`${name}: ${e.message}`));
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  // The sound library's commands as they reach the worklet, the state it is
  // made with first, and what the music did after each.
  test('every sound command reaches the worklet in the order the disk gives them, and is heard',
       {skip: !kind.sound && noSound}, async () => {
    const {page, seen} = await open({before: () => {
      window.sent = [];
      const Node = window.AudioWorkletNode;
      window.AudioWorkletNode = class extends Node {
        constructor(context, name, options) {
          super(context, name, options);
          options.processorOptions.commands.forEach(c => window.sent.push([c.op, c.handle]));
          const post = this.port.postMessage.bind(this.port);
          this.port.postMessage = c => { window.sent.push([c.op, c.handle]); post(c); };
        }
      };
    }});
    await waitForWindow(page);
    const box = await windowBox(page);
    const dark = await metersNow(page);
    const op = line.sound;
    const sent = async count => {
      await page.waitForFunction(n => window.sent.length >= n, {timeout: followWithin}, count);
      return page.evaluate(() => window.sent.splice(0));
    };
    const reported = () => page.evaluate(() => Module.soundState().handle);
    const steps = [
      // The first gesture: the worklet is made with the state so far.
      ['first gesture', () => page.mouse.click(990, 690), [[op.load, 1], [op.attach, 1], [op.start, 0]], 1, true],
      ['next', () => page.mouse.click(box.left + 66, box.top + 193),
       [[op.detach, 0], [op.release, 1], [op.load, 2], [op.start, 0], [op.attach, 2]], 2, true],
      ['pause', () => page.mouse.click(box.left + 47, box.top + 193), [[op.pause, 0]], 2, false],
      ['play', () => page.mouse.click(box.left + 33, box.top + 193), [[op.start, 0]], 2, true],
      ['quit', async () => {
        await page.keyboard.down('Control');
        await page.keyboard.press('KeyQ');
        await page.keyboard.up('Control');
      }, [[op.detach, 0], [op.close, 0]], null, null],
    ];
    const given = new Set();
    for (const [what, act, commands, handle, heard] of steps) {
      await act();
      const got = await sent(commands.length);
      assert.deepEqual(got.map(([o, h]) => [o, h || 0]), commands, what);
      got.forEach(([o]) => given.add(o));
      if (handle === null) continue;
      await page.waitForFunction(h => Module.soundState().handle === h, {timeout: followWithin}, handle)
        .catch(() => {});
      assert.equal(await reported(), handle, `${what}: the worklet reports the module it plays`);
      assert.equal((await metersBecome(page, dark, heard, 3000)) !== dark, heard, `${what}: heard ${heard}`);
    }
    assert.deepEqual([...given].sort(), Object.values(op).sort(), 'every command was given');
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test('the page reads the very data.dat the desktop build made', async () => {
    const {page, seen} = await open();
    await waitForWindow(page);
    const served = await bytesFrom(page, async () => new Uint8Array(await (await fetch('data.dat')).arrayBuffer()));
    assert.ok(served.equals(readFileSync(process.env.VARTOK_PACK)), 'byte for byte');
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test('the page is an app to install: its manifest names the disk, the icon at 192 and 512, the window\'s colour',
       async () => {
    // Chromium installs nothing from a private window.
    const {page, seen} = await open({shared: true});
    await waitForWindow(page);
    const {manifest, sizes} = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=manifest]');
      const manifest = await (await fetch(link.href)).json();
      const sizes = await Promise.all(manifest.icons.map(icon => new Promise((resolve, reject) => {
        const image = new Image();
        image.onload = () => resolve(`${image.naturalWidth}x${image.naturalHeight}`);
        image.onerror = () => reject(new Error(`${icon.src} does not load`));
        image.src = new URL(icon.src, link.href).href;
      })));
      return {manifest, sizes};
    });
    assert.deepEqual([manifest.name, manifest.display, manifest.start_url], ['Vartok #1', 'standalone', './']);
    assert.deepEqual(manifest.icons.map(i => [i.sizes, i.type]), [['192x192', 'image/png'], ['512x512', 'image/png']]);
    assert.deepEqual(sizes, ['192x192', '512x512'], 'the icons are the sizes they say');
    // The theme is the window's own slate: its frame, the outer half of the
    // side strips, in the desktop's picture of it.
    const frame = readBmp(readFileSync(process.env.VARTOK_FIRST)).pixels[100 * W + 1];
    assert.equal(manifest.theme_color, `#${frame.toString(16).padStart(6, '0')}`);
    if (kind.name === 'chromium') {
      // Chromium's own judgement, once the service worker keeps the site.
      await waitForKeeping(page);
      const cdp = await page.createCDPSession();
      assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
    }
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test('once visited, the disk opens again with its server stopped, and plays', async () => {
    const server = await serveSite(process.env.VARTOK_SITE, Number(new URL(url).port) + 1);
    try {
      const {page, seen} = await open({at: server.at});
      await waitForWindow(page);
      await waitForKeeping(page);
      await server.stop();
      await page.reload();
      await waitForWindow(page);
      assert.equal(await page.$eval('#notice', e => e.hidden), true, 'nothing to say');
      if (kind.sound) {
        const dark = await metersNow(page);
        await page.mouse.click(990, 690);
        await until(page, () => Module.soundState().context === 'running', 'the music starts');
        assert.notEqual(await metersBecome(page, dark, true, 5000), dark,
                        'the meters light: the player came from the cache too');
      }
      assert.deepEqual(seen.errors, []);
      await page.close();
    } finally {
      await server.stop();
    }
  });

  test('a new build replaces the kept one once the disk is opened again, and the old cache goes', async () => {
    const folder = mkdtempSync(join(tmpdir(), 'vartok-site-'));
    cpSync(process.env.VARTOK_SITE, folder, {recursive: true});
    const server = await serveSite(folder, Number(new URL(url).port) + 2);
    // Pages of one context of the case's own, which outlives them.
    const context = await browser.createBrowserContext();
    const errors = [];
    const visit = async () => {
      const page = await context.newPage();
      page.on('pageerror', e => errors.push(e.message));
      await page.goto(server.at);
      return page;
    };
    try {
      let page = await visit();
      await waitForWindow(page);
      await waitForKeeping(page);
      assert.equal((await page.evaluate(() => caches.keys())).length, 1);
      // The next build: a page that says so, and its worker's new version.
      const edit = (file, change) => writeFileSync(join(folder, file), change(readFileSync(join(folder, file), 'utf8')));
      edit('index.html', text => text.replace('<body>', '<body data-build="next">'));
      edit('service_worker.js', text => text.replace(/^const version = '[^']*';$/m, "const version = 'next';"));
      // Reloaded, the page is the kept build while the new one is fetched
      // beside it.
      await page.reload();
      await until(page, () => navigator.serviceWorker.getRegistration().then(r => !!(r && r.waiting)),
                  'the new build waits');
      assert.equal(await page.evaluate(() => document.body.dataset.build), undefined, 'the kept build meanwhile');
      // Closed and opened again, the disk is the new build, and only its
      // cache is left.
      await settle(page);
      await page.close();
      page = await visit();
      await until(page, () => document.body.dataset.build === 'next', 'the new build opens');
      await waitForWindow(page);
      assert.deepEqual(await page.evaluate(() => caches.keys()), ['vartok-next']);
      assert.deepEqual(errors, []);
      await settle(page);
    } finally {
      await context.close();
      await server.stop();
      rmSync(folder, {recursive: true, force: true});
    }
  });

  test('a drag by the top bar moves the window on the page, and keeps it there', async () => {
    const {page, seen} = await open();
    await waitForWindow(page);
    const start = await windowBox(page);
    // The drag starts with the first move while the button is held, as on the
    // desktop: the window follows the pointer from there.
    await page.mouse.move(start.left + 230, start.top + 3);
    await page.mouse.down();
    await page.mouse.move(start.left + 231, start.top + 3);
    await page.mouse.move(start.left + 200, start.top + 40, {steps: 5});
    await page.mouse.move(start.left + 181, start.top + 53, {steps: 5});
    await page.mouse.up();
    const moved = await windowBox(page);
    assert.deepEqual([moved.left - start.left, moved.top - start.top], [-50, 50]);
    // Dragged by its far end to the page's corner, it stops at the edge
    // (WebDriver moves no pointer off the page).
    await page.mouse.move(moved.left + 230, moved.top + 3);
    await page.mouse.down();
    await page.mouse.move(moved.left + 231, moved.top + 3);
    await page.mouse.move(0, 0, {steps: 5});
    await page.mouse.up();
    const corner = await windowBox(page);
    assert.deepEqual([corner.left, corner.top], [0, 0]);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test('keys: next by the right arrow, a larger window by Ctrl and +, back by Ctrl+0', async () => {
    const {page, seen} = await open();
    await waitForWindow(page);
    const before = region(await canvasPixels(page), W, titlePanel);
    await page.keyboard.press('ArrowRight');
    await new Promise(r => setTimeout(r, 200));
    assert.notDeepEqual(region(await canvasPixels(page), W, titlePanel), before);

    await page.keyboard.down('Control');
    await page.keyboard.press('Equal');
    await page.keyboard.up('Control');
    await page.waitForFunction(() => document.getElementById('window').width === 592);
    const twice = await windowBox(page);
    assert.deepEqual([twice.canvasWidth, twice.canvasHeight, twice.width], [2 * W, 2 * H, 2 * W]);
    await page.keyboard.down('Control');
    await page.keyboard.press('Digit0');
    await page.keyboard.up('Control');
    await page.waitForFunction(() => document.getElementById('window').width === 296);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test('pause stops the turning picture and play starts it again', async () => {
    const {page, seen} = await open();
    await waitForWindow(page);
    const box = await windowBox(page);
    const picture = async () => region(await canvasPixels(page), W, effect);
    const moves = async () => {
      const before = await picture();
      await new Promise(r => setTimeout(r, 250));
      return JSON.stringify(await picture()) !== JSON.stringify(before);
    };
    assert.equal(await moves(), true, 'playing');
    await page.mouse.click(box.left + 47, box.top + 193);  // pause
    await new Promise(r => setTimeout(r, 50));
    assert.equal(await moves(), false, 'paused');
    await page.mouse.click(box.left + 33, box.top + 193);  // play
    assert.equal(await moves(), true, 'playing again');
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test('a hidden tab draws nothing, and back in front the scroller catches up at once', async () => {
    const {page, seen} = await open();
    await waitForWindow(page);
    const scroller = {left: 8, top: 6, right: 212, bottom: 19};
    const firstLine = region(await canvasPixels(page), W, scroller);
    const other = await page.browserContext().newPage();
    await other.bringToFront();
    assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
    const hidden = await canvasPixels(page);
    // Past the scroller's two seconds, while nothing is drawn.
    await new Promise(r => setTimeout(r, 2500));
    assert.deepEqual(await canvasPixels(page), hidden, 'nothing drawn while hidden');
    await page.bringToFront();
    await page.waitForFunction(() => document.visibilityState === 'visible');
    await new Promise(r => setTimeout(r, 150));
    assert.notDeepEqual(region(await canvasPixels(page), W, scroller), firstLine, 'the next credit line');
    assert.deepEqual(seen.errors, []);
    await other.close();
    await page.close();
  });

  test('collapse folds the window to a strip and expand brings all of it back, at 2x', async () => {
    const {page, seen} = await open();
    await waitForWindow(page);
    await page.keyboard.down('Control');
    await page.keyboard.press('Equal');
    await page.keyboard.up('Control');
    await page.waitForFunction(() => document.getElementById('window').width === 592);
    await waitForWindow(page);
    const skin = pixels => design(pixels, 2).map((c, i) => inside(i % W, Math.floor(i / W), effect) ||
                                                          inside(i % W, Math.floor(i / W), meters) ? 0 : c);
    const whole = skin(await canvasPixels(page));
    let box = await windowBox(page);
    await page.mouse.click(box.left + 2 * 256, box.top + 2 * 12);  // collapse
    await page.waitForFunction(() => document.getElementById('window').height < 410);
    box = await windowBox(page);
    // The strip is the window's top 53 rows (205 less the fold's 152), at 2x.
    assert.deepEqual([box.canvasWidth, box.canvasHeight, box.height], [2 * W, 2 * 53, 2 * 53]);
    await page.mouse.click(box.left + 2 * 256, box.top + 2 * 12);  // expand, in the same place
    await page.waitForFunction(() => document.getElementById('window').height === 410);
    await page.mouse.move(1, 1);  // off the window: its buttons show no hover
    await new Promise(r => setTimeout(r, 100));
    await waitForWindow(page);
    // The canvas came back empty at its old size: all of it is drawn again.
    assert.deepEqual(skin(await canvasPixels(page)), whole);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test('minimise leaves a tab at the page\'s edge that brings the window back', async () => {
    const {page, seen} = await open();
    await waitForWindow(page);
    const box = await windowBox(page);
    await page.mouse.click(box.left + 270, box.top + 12);  // minimise
    await page.waitForFunction(() => document.getElementById('window').hidden);
    assert.equal(await page.$eval('#tab', t => t.hidden), false);
    await page.click('#tab');
    await page.waitForFunction(() => !document.getElementById('window').hidden);
    assert.equal(await page.$eval('#tab', t => t.hidden), true);
    await waitForWindow(page);
    assert.deepEqual(seen.errors, []);
    await page.close();
  });

  test('quit by its button or by Ctrl+Q closes the window and leaves a button to open it again', async () => {
    for (const how of ['button', 'Ctrl+Q']) {
      const {page, seen} = await open();
      await waitForWindow(page);
      const box = await windowBox(page);
      if (how === 'button') {
        await page.mouse.click(box.left + 284, box.top + 12);
      } else {
        await page.keyboard.down('Control');
        await page.keyboard.press('KeyQ');
        await page.keyboard.up('Control');
      }
      await page.waitForFunction(() => !document.getElementById('notice').hidden);
      assert.equal(await page.$eval('#notice-text', e => e.textContent), 'Vartok #1 is closed.', how);
      assert.equal(await page.$eval('#notice-button', e => e.hidden ? '' : e.textContent), 'Open it again', how);
      assert.equal(await page.$eval('#window', e => e.hidden), true, how);
      assert.deepEqual(seen.boxes, [], how);
      assert.deepEqual(seen.errors, [], how);
      await page.close();
    }
  });

  test('a pack that is missing or damaged ends the disk with the pack reader\'s own lines on the page', async () => {
    const whole = readFileSync(process.env.VARTOK_PACK);
    const cases = [
      {name: 'missing (404)', pack: {status: 404, body: 'not found'}, line: 'de komprimerar', also: 'data.dat: 404'},
      {name: 'cut in half', pack: {status: 200, body: whole.subarray(0, whole.length >> 1)},
       line: 'Pelto dansar visst i tanga!'},
      {name: 'wrong bytes', pack: {status: 200, body: Buffer.alloc(4096, 0x5A)}, line: 'Pelto dansar visst i tanga!'},
      {name: 'empty', pack: {status: 200, body: Buffer.alloc(0)}, line: 'Pelto dansar visst i tanga!'},
    ];
    for (const c of cases) {
      const {page, seen} = await open({files: {'data.dat': c.pack}});
      await page.waitForFunction(() => !document.getElementById('notice-button').hidden, {timeout: 10000});
      const text = await page.$eval('#notice-text', e => e.textContent);
      const lines = await page.$eval('#notice-lines', e => e.textContent);
      assert.match(text, /could not read its pack \(exit status -1\)/, c.name);
      assert.ok(lines.includes(c.line), `${c.name}: ${lines}`);
      if (c.also) assert.ok(lines.includes(c.also), `${c.name}: ${lines}`);
      assert.equal(await page.$eval('#notice-button', e => e.textContent), 'Reload', c.name);
      assert.equal(await page.$eval('#window', e => e.hidden), true, c.name);
      assert.deepEqual(seen.boxes, [], c.name);
      assert.deepEqual(seen.errors, [], c.name);
      await page.close();
    }
  });

  test('a program file missing or damaged leaves a failure that names it and a button that reloads the page',
       async () => {
    const served = async file => Buffer.from(await (await fetch(new URL(file, url))).arrayBuffer());
    const wasm = await served('vartok.wasm'), script = await served('vartok.js');
    const cases = [
      {file: 'vartok.wasm', status: 404, body: 'not found', says: 'vartok.wasm: 404'},
      {file: 'vartok.wasm', status: 200, body: wasm.subarray(0, wasm.length >> 1), says: 'vartok.wasm: '},
      {file: 'vartok.wasm', status: 200, body: Buffer.alloc(4096, 0x5A), says: 'vartok.wasm: '},
      {file: 'vartok.js', status: 404, body: 'not found', says: 'vartok.js: 404'},
      // Half the script does not parse; a run of Z's parses and fails to run.
      {file: 'vartok.js', status: 200, body: script.subarray(0, script.length >> 1), says: 'vartok.js: '},
      {file: 'vartok.js', status: 200, body: Buffer.alloc(4096, 0x5A), says: 'vartok.js: '},
      {file: 'openmpt.wasm', status: 404, body: 'not found', says: 'openmpt.wasm: 404'},
      {file: 'openmpt.wasm', status: 200, body: Buffer.alloc(4096, 0x5A), says: 'openmpt.wasm: '},
    ];
    for (const c of cases) {
      const name = `${c.file} ${c.status} of ${c.body.length} bytes`;
      const {page, seen} = await open({files: {[c.file]: c}});
      for (const load of ['first', 'reloaded']) {
        await page.waitForFunction(() => !document.getElementById('notice-button').hidden, {timeout: 10000});
        assert.equal(await page.$eval('#notice-text', e => e.textContent), 'Vartok #1 could not be loaded.', name);
        const lines = await page.$eval('#notice-lines', e => e.textContent);
        assert.ok(lines.startsWith(c.says), `${name}, ${load}: ${lines}`);
        assert.equal(await page.$eval('#notice-button', e => e.textContent), 'Reload', name);
        assert.equal(await page.$eval('#window', e => e.hidden), true, name);
        if (load === 'first') await Promise.all([page.waitForNavigation(), page.click('#notice-button')]);
      }
      assert.deepEqual(seen.boxes, [], name);
      assert.deepEqual(seen.errors, [], name);
      await page.close();
    }
  });

  test('start-up failures show the desktop\'s boxes as alerts, then their text stays on the page', async () => {
    // Renaming an entry in the inner pack makes it missing: the first module
    // (at offset 43, right after the header) and the font.
    const rename = name => inner => {
      const at = inner.indexOf(Buffer.from(name + '\n'));
      assert.ok(at > 0, name);
      inner[at] = '#'.charCodeAt(0);
    };
    const inner = inflateSync(readFileSync(process.env.VARTOK_PACK).subarray(8));
    const first = inner.subarray(43, inner.indexOf(10, 43)).toString('latin1');
    const cases = [
      {name: 'a module missing', pack: packWith(rename(first)), caption: 'Error', text: 'Error loading module!'},
      {name: 'the font missing', pack: packWith(rename('font2.raw')), caption: 'Error', text: 'Error loading font!'},
    ];
    for (const c of cases) {
      const {page, seen} = await open({files: {'data.dat': {status: 200, body: c.pack}}});
      await page.waitForFunction(() => !document.getElementById('notice-button').hidden, {timeout: 10000});
      assert.deepEqual(seen.boxes, [`${c.caption}\n\n${c.text}`], c.name);
      assert.equal(await page.$eval('#notice-text', e => e.textContent), 'Vartok #1 stopped.', c.name);
      assert.equal(await page.$eval('#notice-lines', e => e.textContent), `${c.caption}\n${c.text}`, c.name);
      assert.equal(await page.$eval('#notice-button', e => e.textContent), 'Reload', c.name);
      assert.deepEqual(seen.errors, [], c.name);
      await page.close();
    }
  });
});
