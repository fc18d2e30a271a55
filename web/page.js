// The page around the disk: it fetches the program and the pack, starts the
// program with the pack in its file system, and keeps the page saying what
// happened when the program ends: closed by the visitor, stopped by a failure
// (the box's text stays), or stopped by a pack it could not read (the lines
// the pack reader printed stay, as a terminal shows them under the desktop
// program). A program that could not be loaded says which file and why.
'use strict';

// The disk's name, as the build wrote it into the page.
const diskName = document.querySelector('meta[name="application-name"]').content;

const notice = {
  text: document.getElementById('notice-text'),
  lines: document.getElementById('notice-lines'),
  button: document.getElementById('notice-button'),
};
// The program's standard output, its last lines, kept for the page to show
// when the program stops. They are not echoed to the console: the pack
// reader prints a line for each lookup, over a thousand at start-up, and the
// console took half the time to the first frame writing them.
const printed = [];
const keptLines = 100;
let packProblem = ''; // why the pack did not arrive whole, if it did not
let over = false;

function say(text, lines, buttonText) {
  document.getElementById('notice').hidden = false;
  notice.text.textContent = text;
  notice.lines.textContent = lines.join('\n');
  notice.lines.hidden = lines.length === 0;
  notice.button.hidden = !buttonText;
  if (buttonText) notice.button.textContent = buttonText;
}

// Once ended, the page is left as it is: the program does not run again
// until it is opened afresh.
function end(text, lines, buttonText) {
  if (over) return;
  over = true;
  say(text, lines, buttonText);
}

notice.button.addEventListener('click', () => window.location.reload());

// Offline visits: the service worker (service_worker.js) keeps the whole
// site once the program has started here, when every file has come whole.
// Browsers run workers on secure addresses only, where the sound runs too.
// A newer build is fetched beside the kept one and takes over once no page
// of the disk is open, so a page never meets another build's files.
const workers = window.isSecureContext && 'serviceWorker' in navigator ? navigator.serviceWorker : null;
let keeping = null;  // the worker's registration, once asked for
function keepForOffline() {
  if (!workers) return;
  keeping = workers.register('service_worker.js').catch(error => {
    console.warn(`Offline visits are off: ${error.message}`);
    return null;
  });
}

// A file of the site, fetched whole and read as how ('text' or
// 'arrayBuffer'): {body}, or {problem} saying why it did not come. It never
// rejects, so a file that fails before anyone waits for it leaves no uncaught
// rejection.
function fetchWhole(file, how) {
  const problem = why => ({problem: `${file}: ${why}`});
  return fetch(file, {cache: 'no-cache'}).then(
    response => response.ok ? response[how]().then(body => ({body}), error => problem(error.message))
                            : problem(`${response.status} ${response.statusText}`.trim()),
    error => problem(error.message));
}

function notLoaded(problem) {
  end(`${diskName} could not be loaded.`, [problem], 'Reload');
}

// The pack and the program's two files, fetched side by side. A pack that
// did not come is left out of the file system, so the program meets it as
// the desktop program meets a missing file.
const pack = fetchWhole('data.dat', 'arrayBuffer').then(
  got => got.problem ? (packProblem = got.problem, null) : new Uint8Array(got.body));
const wasm = fetchWhole('vartok.wasm', 'arrayBuffer');
const script = fetchWhole('vartok.js', 'text');
// The module player (openmpt.wasm): the page checks each module with it
// before the program may play it, and hands its bytes to the audio worklet,
// which instantiates its own.
const playerWasm = fetchWhole('openmpt.wasm', 'arrayBuffer');
const player = playerWasm.then(got => got.problem ? {problem: got.problem}
  : import('./openmpt_player.mjs').then(
      code => code.openPlayerAsync(got.body).then(opened => ({player: opened.player, bytes: got.body}),
                                                  error => ({problem: `openmpt.wasm: ${error.message}`})),
      error => ({problem: `openmpt_player.mjs: ${error.message}`})));

var Module = {
  // The program's code, compiled from the bytes fetched above; a file that
  // did not come or does not compile stops the page here, before the program
  // has run.
  instantiateWasm: (imports, receive) => {
    wasm.then(got => got.problem ? notLoaded(got.problem)
      : WebAssembly.instantiate(got.body, imports).then(result => receive(result.instance),
                                                       error => notLoaded(`vartok.wasm: ${error.message}`)));
    return {};
  },
  print: line => {
    if (printed.push(line) > keptLines) printed.shift();
  },
  printErr: line => console.warn(line),
  preRun: [() => {
    Module.addRunDependency('data.dat');
    pack.then(bytes => {
      Module.FS.mkdir('/disk');
      if (bytes) Module.FS.writeFile('/disk/data.dat', bytes);
      Module.removeRunDependency('data.dat');
    });
    Module.addRunDependency('openmpt.wasm');
    player.then(got => {
      if (got.problem) return notLoaded(got.problem);
      Module.vartokPlayer = got;
      Module.removeRunDependency('openmpt.wasm');
    });
  }],
  onRuntimeInitialized: () => {
    document.getElementById('notice').hidden = true;
    keepForOffline();
  },
  // From the program's end (web_host.js): the status it ended with and the
  // last box it showed.
  onEnded: (status, box) => {
    if (box) {
      end(`${diskName} stopped.`, [box.caption, box.text], 'Reload');
    } else if (status !== 0) {
      const lines = packProblem ? [...printed, '', packProblem] : printed;
      end(`${diskName} stopped: it could not read its pack (exit status ${status}).`, lines, 'Reload');
    } else {
      end(`${diskName} is closed.`, [], 'Open it again');
    }
  },
  onAbort: what => end(`${diskName} stopped: ${what}`, printed, 'Reload'),
};

// Whatever else goes wrong is said on the page, never left blank.
window.addEventListener('error', e => end(`${diskName} stopped: ${e.message}`, printed, 'Reload'));
window.addEventListener('unhandledrejection', e => end(`${diskName} stopped: ${e.reason}`, printed, 'Reload'));
if (typeof WebAssembly !== 'object') {
  end(`${diskName} needs a browser with WebAssembly.`, [], '');
} else {
  // The program's script runs as a function of the Module above rather than
  // from a script element: a script element that does not parse ends in an
  // uncaught error, while a function that does not compile throws here,
  // where the page can say so. Its own 'var Module' keeps the argument.
  script.then(got => {
    if (got.problem) return notLoaded(got.problem);
    try {
      new Function('Module', got.body + '\n//# sourceURL=vartok.js')(Module);
    } catch (error) {
      notLoaded(`vartok.js: ${error.message}`);
    }
  });
}
