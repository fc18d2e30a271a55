// The module player (openmpt.wasm, openmpt_player.cpp) as a JavaScript
// object: the page checks modules with one instance and the audio worklet
// renders with another. The module is standalone: it asks only for a few
// system calls, answered here (its messages are dropped, its random numbers
// come from Math.random, its clock is Date.now).

// The system calls a module asks for, over its memory (buffer() answers
// it once the instance exists).
function systemCalls(module, buffer) {
  const view = () => new DataView(buffer());
  const random = (at, length) => {
    const bytes = new Uint8Array(buffer(), at, length);
    for (let i = 0; i < length; ++i) bytes[i] = Math.random() * 256;
    return 0;
  };
  const known = {
    random_get: random,
    getentropy: random,
    clock_time_get: (id, precision, at) => {
      view().setBigUint64(at, BigInt(Date.now()) * 1000000n, true);
      return 0;
    },
    fd_write: (fd, iovs, count, written) => {
      let total = 0;
      for (let i = 0; i < count; ++i) total += view().getUint32(iovs + 8 * i + 4, true);
      view().setUint32(written, total, true);
      return 0;
    },
    proc_exit: status => { throw new Error(`openmpt.wasm exited with status ${status}`); },
    abort: () => { throw new Error('openmpt.wasm aborted'); },
  };
  const imports = {};
  for (const {module: from, name, kind} of WebAssembly.Module.imports(module)) {
    if (kind !== 'function') continue;
    (imports[from] ??= {})[name] = known[name] || (() => 0);
  }
  return imports;
}

// The player over an instance of openmpt.wasm.
function wrap(instance, memory) {
  const e = instance.exports;
  e._initialize?.();
  // Views of the two rendered channels, made again only when the memory
  // grows: the worklet renders some 350 times a second and makes no garbage.
  let channels = null;
  const rendered = () => {
    if (!channels || channels[0].buffer !== memory.buffer) {
      channels = [new Float32Array(memory.buffer, e.player_left(), 4096),
                  new Float32Array(memory.buffer, e.player_right(), 4096)];
    }
    return channels;
  };
  return {
    // The module in bytes (a Uint8Array), loaded with repeat and ramp as
    // booleans: a number standing for it, or 0 when libopenmpt cannot load it.
    open(bytes, repeat, ramp) {
      const at = e.player_alloc(bytes.length);
      if (!at) return 0;
      new Uint8Array(memory.buffer, at, bytes.length).set(bytes);
      const mod = e.player_open(at, bytes.length, repeat ? 1 : 0, ramp ? 1 : 0);
      e.player_free(at);
      return mod;
    },
    close: mod => e.player_close(mod),
    duration: mod => e.player_duration(mod),
    position: mod => e.player_position(mod),
    // Renders frames of mod at rate into left and right (Float32Arrays of
    // the same length, at most 4096), and answers how many it rendered; the
    // rest is left as it was.
    render(mod, rate, left, right) {
      const done = e.player_render(mod, rate, left.length);
      const [l, r] = rendered();
      left.set(l.subarray(0, done));
      right.set(r.subarray(0, done));
      return done;
    },
  };
}

// On the audio thread, where compiling at once is allowed.
export function openPlayer(module) {
  let memory = null;
  const instance = new WebAssembly.Instance(module, systemCalls(module, () => memory.buffer));
  memory = instance.exports.memory;
  return wrap(instance, memory);
}

// On the page, which compiles asynchronously: {player, module}.
export async function openPlayerAsync(bytes) {
  const module = await WebAssembly.compile(bytes);
  let memory = null;
  const instance = await WebAssembly.instantiate(module, systemCalls(module, () => memory.buffer));
  memory = instance.exports.memory;
  return {player: wrap(instance, memory), module};
}
