// The web page's player on the audio thread: an AudioWorkletProcessor that
// renders the attached module with libopenmpt (openmpt.wasm, whose bytes the
// page hands over when it makes the node) straight into the output, and
// sends back what was heard. It holds the modules the sound library
// (web_sound.cpp) has it hold and plays as that library says, changed only
// by its commands (sound, from web_line.mjs): first those the node is made
// with (processorOptions.commands, before the first quantum), then those
// posted, in the order sent:
//
//   {op: load, handle, bytes, repeat, ramp}   holds this module
//   {op: release, handle}   lets it go
//   {op: attach, handle}    makes it the one heard (from where it stands)
//   {op: detach}            makes none the one heard
//   {op: pause} / {op: start}   sets / clears paused
//   {op: close}             lets everything go; silence from then on
//
//   heard = a module is attached and output is not paused
//
// Reports, {handle, level, position, underruns, renderMs, rendered}, go to
// the page every second meter block (about 50 a second): the attached
// module's handle (0 for none), the meter's reading as ReadLevel answers it,
// where that module stands (in seconds), how many quanta so far came out
// short of what was to be heard, and the time spent rendering the quanta
// rendered so far (for the benchmark).
import {openPlayer} from './openmpt_player.mjs';
import {sound} from './web_line.mjs';

// As the desktop: blocks of 10 ms, the louder of the last two reported, full
// scale 127, a channel's peak counted on the 16-bit scale the desktop mixes
// at (0..32768).
const blocksPerSecond = 100;
const fullScale = 127;
const scalePeak = peak => Math.min(fullScale, (peak * fullScale + 16384) >> 15);
// The render quantum of Web Audio, and how far the audio clock may lag the
// wall clock before it counts as a gap (a device's buffer and timer jitter).
const quantumFrames = 128;
const jitterMs = 50;
// The audio thread's clock: performance.now where the scope has it, else
// Date.now, whose whole milliseconds still average out over many quanta.
const now = globalThis.performance ? () => performance.now() : () => Date.now();

class Player extends AudioWorkletProcessor {
  constructor(options) {
    super();
    this.player = openPlayer(new WebAssembly.Module(options.processorOptions.wasm));
    this.modules = new Map();  // handle -> {mod: libopenmpt's (0: it did not load), repeat}
    this.attached = 0;
    this.paused = false;
    this.closed = false;
    this.blockFrames = Math.floor(sampleRate / blocksPerSecond);
    this.frames = 0;
    this.peak = new Int32Array(2);  // the current block, left and right, 0..32768
    this.last = new Int32Array(2);  // the block before it
    this.level = 0;
    this.blocks = 0;
    this.underruns = 0;
    this.renderMs = 0;
    this.rendered = 0;
    this.port.onmessage = e => this.command(e.data);
    for (const c of options.processorOptions.commands || []) this.command(c);
  }

  command(c) {
    if (this.closed) return;
    switch (c.op) {
      case sound.load:
        this.release(c.handle);
        this.modules.set(c.handle, {mod: this.player.open(c.bytes, c.repeat, c.ramp), repeat: c.repeat});
        break;
      case sound.release: this.release(c.handle); break;
      case sound.attach:
        if (this.attached === c.handle) break;
        this.attached = c.handle;
        this.resetMeter();
        break;
      case sound.detach: this.attached = 0; break;
      case sound.pause: this.paused = true; break;
      case sound.start: this.paused = false; break;
      case sound.close:
        for (const handle of [...this.modules.keys()]) this.release(handle);
        this.closed = true;
        this.resetMeter();
        this.report();
        break;
    }
  }

  // Lets a held module go; one attached leaves nothing heard.
  release(handle) {
    const held = this.modules.get(handle);
    if (!held) return;
    if (held.mod) this.player.close(held.mod);
    this.modules.delete(handle);
    if (this.attached === handle) this.attached = 0;
  }

  resetMeter() {
    this.frames = 0;
    this.peak.fill(0);
    this.last.fill(0);
    this.level = 0;
  }

  // Folds the quantum into the meter; a reading at the end of every block,
  // sent at every second.
  measure(left, right) {
    for (let i = 0; i < left.length; ++i) {
      const l = Math.min(32768, Math.round(Math.abs(left[i]) * 32768));
      const r = Math.min(32768, Math.round(Math.abs(right[i]) * 32768));
      if (l > this.peak[0]) this.peak[0] = l;
      if (r > this.peak[1]) this.peak[1] = r;
      if (++this.frames < this.blockFrames) continue;
      this.level = scalePeak(Math.max(this.peak[0], this.last[0])) |
                   scalePeak(Math.max(this.peak[1], this.last[1])) << 16;
      this.last.set(this.peak);
      this.peak.fill(0);
      this.frames = 0;
      if (++this.blocks % 2 === 0) this.report();
    }
  }

  report() {
    const held = this.modules.get(this.attached);
    const position = held && held.mod ? this.player.position(held.mod) : 0;
    this.port.postMessage({handle: this.attached, level: this.level,
                           position: position > 0 ? position : 0,
                           underruns: this.underruns, renderMs: this.renderMs, rendered: this.rendered});
  }

  // Underruns, in quanta: the audio clock (currentFrame) stands still while
  // the device plays silence for want of a quantum, so it falls behind the
  // wall clock by as long as the gap lasted. Lateness within the device's
  // own jitter is not counted.
  watchClock() {
    const wall = now();
    if (this.clockStart === undefined) {
      this.clockStart = wall;
      this.frameStart = currentFrame;
      this.lateness = 0;
    }
    const late = wall - this.clockStart - (currentFrame - this.frameStart) * 1000 / sampleRate;
    if (late > this.lateness + jitterMs) {
      this.underruns += Math.floor((late - this.lateness) * sampleRate / 1000 / quantumFrames);
      this.lateness = late;
    }
  }

  process(inputs, outputs) {
    this.watchClock();
    const [left, right] = outputs[0];
    const held = this.modules.get(this.attached);
    let done = 0;
    if (this.attached && !this.paused) {
      // A module the worklet could not open, or one that repeats and came
      // out short, is a quantum not filled.
      const start = now();
      done = held && held.mod ? this.player.render(held.mod, sampleRate, left, right) : 0;
      this.renderMs += now() - start;
      ++this.rendered;
      if (done < left.length && (!held || !held.mod || held.repeat)) ++this.underruns;
    }
    left.fill(0, done);
    right.fill(0, done);
    this.measure(left, right);
    return true;
  }
}

registerProcessor('vartok-player', Player);
