// The web page's figures in Debian's headless chromium, driven by
// puppeteer-core: the time from navigation to the first frame on the window's
// canvas (each run in a fresh browser context, so nothing comes from a cache),
// then, on one page, the frames a second and the main thread's time a frame;
// then the sound: the time from the first gesture (a click beside the
// window) to the worklet's first report of a level above silence (each run
// in a fresh context), and on one page over LISTEN seconds of playback the
// worklet's render time a quantum and its underruns.
//   usage: node bench/web_page.mjs URL [RUNS] [SECONDS] [LISTEN]   (scripts/web-bench.sh)
//
// A frame is an animation frame in which the program put a picture on the
// canvas (its drawImage onto #window, seen through a wrapper the page gets
// before its own scripts). The main thread's time comes from the DevTools
// protocol's Performance.getMetrics (puppeteer's page.metrics()):
// TaskDuration is all the main thread's tasks (script, style, layout, paint),
// ScriptDuration the script alone, both summed since the page opened; their
// growth over the counted seconds, over the frames drawn then, is the time a
// frame.
import puppeteer from 'puppeteer-core';

const [url, runs = '7', seconds = '5', listen = '60'] = process.argv.slice(2);
if (!url) {
  console.error('usage: node bench/web_page.mjs URL [RUNS] [SECONDS] [LISTEN]');
  process.exit(2);
}

// Runs in the page before its scripts: when the first picture reached the
// window's canvas (in ms since navigation began) and, while counting, the
// animation frames and the ones the program drew in.
function watchCanvas() {
  const seen = window.vartokBench = {first: 0, counting: false, since: 0, animationFrames: 0, drawn: 0};
  let frame = 0, drawnIn = -1;
  const tick = () => {
    ++frame;
    if (seen.counting) ++seen.animationFrames;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  const drawImage = CanvasRenderingContext2D.prototype.drawImage;
  CanvasRenderingContext2D.prototype.drawImage = function(...args) {
    if (this.canvas.id === 'window') {
      if (!seen.first) seen.first = performance.now();
      if (seen.counting && drawnIn !== frame) {
        drawnIn = frame;
        ++seen.drawn;
      }
    }
    return drawImage.apply(this, args);
  };
}

const median = values => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// A context is closed only once the page's service worker has kept the
// site: chromium's DevTools connection answers nothing more after a context
// closes under a worker that is still installing.
const settled = page => page.waitForFunction(() => navigator.serviceWorker.controller !== null, {timeout: 30000});

const browser = await puppeteer.launch({
  executablePath: process.env.VARTOK_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--mute-audio'],
});
// The site in a page of a browser context of its own (so nothing comes from
// another page's cache or service worker), watched from before its scripts;
// close() ends the context once the worker has kept the site.
async function openSite() {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({width: 1000, height: 700});
  await page.evaluateOnNewDocument(watchCanvas);
  await page.goto(url);
  page.closeSite = async () => {
    await settled(page);
    await context.close();
  };
  return page;
}

try {
  const firsts = [];
  for (let i = 0; i < Number(runs); ++i) {
    const page = await openSite();
    firsts.push(await (await page.waitForFunction(() => window.vartokBench.first, {timeout: 10000})).jsonValue());
    await page.closeSite();
  }
  console.log(`navigation to the first frame on the canvas: median ${median(firsts).toFixed(0)} ms ` +
              `of ${firsts.length} runs (${firsts.map(t => t.toFixed(0)).join(', ')}; goal within 1000 ms)`);

  const page = await openSite();
  await page.waitForFunction(() => window.vartokBench.first, {timeout: 10000});
  await new Promise(r => setTimeout(r, 1000));  // past the start's first frames
  const before = await page.metrics();
  await page.evaluate(() => Object.assign(window.vartokBench, {counting: true, since: performance.now()}));
  await new Promise(r => setTimeout(r, Number(seconds) * 1000));
  const counted = await page.evaluate(() => {
    const seen = window.vartokBench;
    seen.counting = false;
    return {elapsed: (performance.now() - seen.since) / 1000, animationFrames: seen.animationFrames, drawn: seen.drawn};
  });
  const after = await page.metrics();
  const task = after.TaskDuration - before.TaskDuration, script = after.ScriptDuration - before.ScriptDuration;
  console.log(`over ${counted.elapsed.toFixed(1)} s: ${(counted.drawn / counted.elapsed).toFixed(1)} frames/s drawn, ` +
              `${(counted.animationFrames / counted.elapsed).toFixed(1)} animation frames/s`);
  console.log(`main thread a frame: ${(1000 * task / counted.drawn).toFixed(2)} ms of tasks, ` +
              `${(1000 * script / counted.drawn).toFixed(2)} ms of it script ` +
              `(${(100 * task / counted.elapsed).toFixed(1)} % of the main thread)`);
  await page.closeSite();

  // The gesture's time, taken by a listener ahead of the page's own, and the
  // first report the page's sound mirror holds with a level above silence.
  const firstSound = async page => {
    await page.waitForFunction(() => window.vartokBench.first && window.Module && Module.soundState, {timeout: 10000});
    await page.evaluate(() => {
      window.addEventListener('pointerdown', () => { window.vartokBench.gesture = performance.now(); },
                              {capture: true, once: true});
      const poll = () => {
        if (Module.soundState().level > 0) window.vartokBench.sound = performance.now();
        else setTimeout(poll, 1);
      };
      poll();
    });
    await page.mouse.click(990, 690);
    const handle = await page.waitForFunction(
      () => window.vartokBench.sound && window.vartokBench.sound - window.vartokBench.gesture, {timeout: 10000});
    return handle.jsonValue();
  };
  const sounds = [];
  for (let i = 0; i < Number(runs); ++i) {
    const soundPage = await openSite();
    sounds.push(await firstSound(soundPage));
    await soundPage.closeSite();
  }
  console.log(`the first gesture to the first level heard: median ${median(sounds).toFixed(0)} ms ` +
              `of ${sounds.length} runs (${sounds.map(t => t.toFixed(0)).join(', ')})`);

  const listening = await openSite();
  await firstSound(listening);
  const start = await listening.evaluate(() => Module.soundState());
  await new Promise(r => setTimeout(r, Number(listen) * 1000));
  const end = await listening.evaluate(() => Module.soundState());
  const quanta = end.rendered - start.rendered;
  console.log(`over ${listen} s of playback at ${end.sampleRate} Hz: ${quanta} quanta rendered, ` +
              `${(1000 * (end.renderMs - start.renderMs) / quanta).toFixed(1)} us a quantum of ` +
              `${(128e6 / end.sampleRate).toFixed(0)} us, ${end.underruns - start.underruns} underruns (goal 0)`);
} finally {
  await browser.close();
}
