// The audio worklet's player (platform/webaudio/player_worklet.mjs) in Node,
// quantum by quantum, as the site has it (beside its openmpt.wasm and the
// web line's constants), over the disk's own modules: the commands' order
// and state, what is heard, and the level it reports against the peaks of
// what it wrote out.
//   usage: node --test tests/web/player_test.mjs (run.sh sets the environment)
//   VARTOK_SITE    the site's folder
//   VARTOK_PACK    the data.dat the desktop build made
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {before, test} from 'node:test';
import {pathToFileURL} from 'node:url';

import {packModules} from './pack.mjs';

const rate = 44100;
let Player, op;

// The worklet's scope, as much of it as the player uses.
before(async () => {
  globalThis.sampleRate = rate;
  globalThis.currentFrame = 0;
  globalThis.AudioWorkletProcessor = class {
    constructor() { this.port = {sent: [], postMessage(m) { this.sent.push(m); }}; }
  };
  globalThis.registerProcessor = (name, kind) => { Player = kind; };
  const site = file => pathToFileURL(join(process.env.VARTOK_SITE, file)).href;
  op = (await import(site('web_line.mjs'))).sound;
  await import(site('player_worklet.mjs'));
});

const modules = () => packModules(process.env.VARTOK_PACK);

// A player as the page makes it, and what its quanta put out.
function player(commands) {
  const p = new Player({processorOptions: {wasm: readFileSync(join(process.env.VARTOK_SITE, 'openmpt.wasm')), commands}});
  p.heard = [];
  p.run = quanta => {
    const out = [];
    for (let i = 0; i < quanta; ++i) {
      const left = new Float32Array(128).fill(9), right = new Float32Array(128).fill(9);
      p.process([], [[left, right]]);
      globalThis.currentFrame += 128;
      out.push([left, right]);
    }
    return out;
  };
  return p;
}

const loudest = quanta => Math.max(...quanta.flatMap(([l, r]) => [...l, ...r].map(Math.abs)));
const lastReport = p => p.port.sent[p.port.sent.length - 1];

test('a module is heard once loaded, attached and not paused, and not before', () => {
  const [first] = Object.values(modules());
  const p = player();
  const steps = [
    [{op: op.load, handle: 1, bytes: first, repeat: true, ramp: true}, false],
    [{op: op.start}, false],
    [{op: op.attach, handle: 1}, true],
    [{op: op.pause}, false],
    [{op: op.start}, true],
    [{op: op.detach}, false],
    [{op: op.attach, handle: 1}, true],
    [{op: op.close}, false],
  ];
  for (const [command, heard] of steps) {
    p.command(command);
    // Half a second: past the quiet start of any song.
    assert.equal(loudest(p.run(172)) > 0, heard, JSON.stringify({...command, bytes: undefined}));
  }
});

test('the commands the node is made with are taken, in order, before its first quantum', () => {
  const [first] = Object.values(modules());
  const load = {op: op.load, handle: 3, bytes: first, repeat: true, ramp: true};
  // The same song, played by commands before the first quantum and by the
  // node's own: the same samples from the first one on.
  const posted = player();
  [load, {op: op.attach, handle: 3}, {op: op.start}].forEach(c => posted.command(c));
  const given = player([load, {op: op.attach, handle: 3}, {op: op.start}]);
  const [a, b] = [posted.run(172), given.run(172)];
  assert.ok(loudest(b) > 0, 'heard');
  assert.deepEqual(b, a);
  // Taken in order: the last one given decides.
  assert.equal(loudest(player([load, {op: op.attach, handle: 3}, {op: op.pause}]).run(172)), 0, 'paused');
  assert.ok(loudest(player([load, {op: op.pause}, {op: op.start}, {op: op.attach, handle: 3}]).run(172)) > 0, 'started');
});

test('the level is the peak of the last two 10 ms blocks written out, on the desktop\'s scale', () => {
  const all = Object.values(modules());
  for (const bytes of [all[0], all[1]]) {
    const p = player();
    p.command({op: op.load, handle: 7, bytes, repeat: true, ramp: true});
    p.command({op: op.attach, handle: 7});
    const out = p.run(345 * 4);  // four seconds
    // Every report at a block's end: the frames written so far.
    const frames = out.flatMap(([l]) => [...l]).length;
    const left = new Float32Array(frames), right = new Float32Array(frames);
    out.forEach(([l, r], i) => { left.set(l, 128 * i); right.set(r, 128 * i); });
    const peak = (channel, end) => {
      let m = 0;
      for (let i = Math.max(0, end - 882); i < end; ++i) m = Math.max(m, Math.min(32768, Math.round(Math.abs(channel[i]) * 32768)));
      return Math.min(127, (m * 127 + 16384) >> 15);
    };
    const reports = p.port.sent;
    assert.equal(reports.length, Math.floor(frames / 441 / 2));
    reports.forEach((r, i) => {
      const end = 882 * (i + 1);
      assert.deepEqual([r.handle, r.level & 0xFFFF, r.level >>> 16], [7, peak(left, end), peak(right, end)], `report ${i}`);
    });
    assert.ok(reports.some(r => r.level > 0), 'the music is heard');
    assert.ok(Math.abs(lastReport(p).position - 4) < 0.03, `${lastReport(p).position} s in`);
    assert.equal(lastReport(p).underruns, 0);
  }
});

test('a module played before goes on from where it stood; a release lets go of the module it names alone', () => {
  const [a, b, c] = Object.values(modules());
  const p = player();
  p.command({op: op.load, handle: 1, bytes: a, repeat: true, ramp: true});
  p.command({op: op.attach, handle: 1});
  p.run(345);  // a second
  p.command({op: op.load, handle: 2, bytes: b, repeat: true, ramp: true});
  p.command({op: op.load, handle: 3, bytes: c, repeat: true, ramp: true});
  p.command({op: op.release, handle: 2});
  assert.deepEqual([...p.modules.keys()], [1, 3], 'handle 2 released, 1 and 3 held');
  p.command({op: op.detach});
  p.run(345);
  p.command({op: op.attach, handle: 1});
  p.run(345);
  assert.ok(Math.abs(lastReport(p).position - 2) < 0.03, `${lastReport(p).position} s: two seconds heard`);
  // Releasing the attached module leaves nothing heard.
  p.command({op: op.release, handle: 1});
  assert.equal(loudest(p.run(172)), 0);
  assert.equal(lastReport(p).handle, 0);
});

test('a module libopenmpt cannot load is silence, and each quantum it was to fill an underrun', () => {
  const p = player();
  p.command({op: op.load, handle: 1, bytes: new Uint8Array(4096).fill(0x5A), repeat: true, ramp: true});
  p.command({op: op.attach, handle: 1});
  // 441 quanta end with a report: 56,448 frames, 64 blocks of 882.
  assert.equal(loudest(p.run(441)), 0);
  assert.equal(lastReport(p).underruns, 441);
});
