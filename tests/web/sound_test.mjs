// The web page's sound against the desktop's, in Debian's chromium: the
// first 30 s of every module of the pack, played by the page's audio worklet
// (player_worklet.mjs over the site's openmpt.wasm) in an OfflineAudioContext
// at 44.1 kHz, then held against the desktop sound library's rendering of
// the same module (desktop_sound): the RMS envelopes (50 ms windows) of each
// channel correlate at 0.99 or better, and the integrated loudness is within
// 0.5 LU. Firefox-esr starts no audio context without a sound card, so this
// runs in chromium alone.
//   usage: node --test tests/web/sound_test.mjs (run.sh sets the environment)
//   VARTOK_URL            the served site, e.g. http://127.0.0.1:8123/
//   VARTOK_PACK           the data.dat the desktop build made
//   VARTOK_DESKTOP_SOUND  the built desktop_sound (tests/web/desktop_sound.cpp)
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync, writeFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import {after, before, describe, test} from 'node:test';
import puppeteer from 'puppeteer-core';

import {packModules} from './pack.mjs';

const seconds = 30;
const rate = 44100;
const modules = Object.entries(packModules(process.env.VARTOK_PACK));

// The module's first seconds as the worklet plays them, as the page makes
// its node (player_worklet.mjs, with the commands it is made with), the
// frames interleaved 32-bit floats, in base64.
async function playInPage(page, bytes) {
  return page.evaluate(async (module, seconds, rate) => {
    const bytes = Uint8Array.from(atob(module), c => c.charCodeAt(0));
    self.playerWasm ??= await (await fetch('openmpt.wasm')).arrayBuffer();
    const context = new OfflineAudioContext({numberOfChannels: 2, length: seconds * rate, sampleRate: rate});
    await context.audioWorklet.addModule('player_worklet.mjs');
    const {sound} = await import(new URL('web_line.mjs', document.baseURI).href);
    const node = new AudioWorkletNode(context, 'vartok-player', {
      numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [2],
      processorOptions: {wasm: self.playerWasm, commands: [
        {op: sound.load, handle: 1, bytes, repeat: true, ramp: true}, {op: sound.attach, handle: 1}, {op: sound.start}]},
    });
    node.connect(context.destination);
    const played = await context.startRendering();
    const [left, right] = [played.getChannelData(0), played.getChannelData(1)];
    const frames = new Float32Array(2 * left.length);
    for (let i = 0; i < left.length; ++i) {
      frames[2 * i] = left[i];
      frames[2 * i + 1] = right[i];
    }
    const data = new Uint8Array(frames.buffer);
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return btoa(text);
  }, Buffer.from(bytes).toString('base64'), seconds, rate);
}

describe('the page plays every module as the desktop does', () => {
  let browser, page, folder;
  const played = {};  // entry name -> the file of what the page played
  before(async () => {
    folder = mkdtempSync(join(tmpdir(), 'vartok-sound-'));
    browser = await puppeteer.launch({
      headless: true, executablePath: process.env.VARTOK_CHROMIUM || '/usr/bin/chromium',
      args: ['--no-sandbox', '--disable-gpu', '--mute-audio']});
    page = await browser.newPage();
    // A file of the site that runs nothing: the page's origin, no program.
    await page.goto(new URL('vartok.webmanifest', process.env.VARTOK_URL).href);
  });
  after(async () => {
    if (browser) await browser.close();
    if (folder) rmSync(folder, {recursive: true, force: true});
  });

  // What desktop_sound says of a module against the page's frames.
  const compare = (name, moduleBytes, frames) => {
    const module = join(folder, name);
    writeFileSync(module, moduleBytes);
    return JSON.parse(execFileSync(process.env.VARTOK_DESKTOP_SOUND, [module, frames], {encoding: 'utf8'}));
  };

  for (const [name, bytes] of modules) {
    test(name, async t => {
      const frames = join(folder, `${name}.f32`);
      writeFileSync(frames, Buffer.from(await playInPage(page, bytes), 'base64'));
      played[name] = frames;
      const found = compare(name, bytes, frames);
      t.diagnostic(JSON.stringify(found));
      assert.equal(found.frames, seconds * rate);
      assert.ok(found.left >= 0.99 && found.right >= 0.99, `envelopes correlate ${found.left}, ${found.right}`);
      assert.ok(found.desktop > -70, `the desktop's rendering is heard (${found.desktop} LUFS)`);
      assert.ok(Math.abs(found.page - found.desktop) <= 0.5, `${found.page} LUFS in the page, ${found.desktop} on the desktop`);
    });
  }

  // The measure tells songs apart: one song's sound against another's
  // module falls short of it.
  test('one song played against another\'s module falls short', () => {
    const [[first], [second, secondBytes]] = modules;
    assert.ok(played[first], 'the first song was played');
    const found = compare(second, secondBytes, played[first]);
    assert.ok(found.left < 0.99 || found.right < 0.99, `envelopes correlate ${found.left}, ${found.right}`);
  });
});
