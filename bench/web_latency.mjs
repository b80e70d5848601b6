// How soon the web page shows its first frame and a key's effect. First, a cold load (a fresh
// private window, nothing cached) from the navigation to the first frame painted, the page
// served by the game's own server and by python3 -m http.server, side by side, the two in
// turn: the ratio of their medians. Then from a key's keydown to the program's frame (its
// write: the cells handed to the page), and from that frame to the next animation frame, in
// which the browser paints the canvas drawn, for an arrow's move and for the key onto the gold
// (the burst: 3200 shades printed, then one frame). Each run a fresh page in headless
// Chromium; prints the medians. A person runs it:
//
//   node bench/web_latency.mjs SITE NODE_MODULES [RUNS]
//   (e.g. build/web/site build/native/tests/web/npm/node_modules 7)
import { spawn } from 'node:child_process';
import { createRequire } from 'node:module';
import { join, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchChromium, serveSite } from '../tests/web/site_server.mjs';

const [site, modules, runsArg] = process.argv.slice(2);
const runs = Number(runsArg || 7);
const puppeteer = createRequire(join(resolve(modules), 'x.js'))('puppeteer-core');
const here = dirname(fileURLToPath(import.meta.url));

// The field of a game started at clock value t, drawn as the page's C library draws it
// (musl's rand, as tests/game_facts/c_library_rand.h has it in C++).
function fieldAt(t) {
  let state = BigInt(t) - 1n;
  const next = () => {
    state = (6364136223846793005n * state + 1n) & 0xffffffffffffffffn;
    return Number(state >> 33n);
  };
  const cells = [];
  for (let i = 0; i < 4; ++i) cells.push({ x: (next() % 60) + 1, y: (next() % 20) + 1 });
  return { dots: cells.slice(0, 3), gold: cells[3] };
}
// A clock whose gold is reached from the start (5, 10) along its row, then its column, over
// no dot, in at least 3 moves.
function clockWithAClearWalk() {
  for (let t = 1767225600; ; ++t) {
    const { dots, gold } = fieldAt(t);
    const path = [];
    for (let x = 5; x !== gold.x; x += Math.sign(gold.x - 5)) path.push({ x: x + Math.sign(gold.x - 5), y: 10 });
    for (let y = 10; y !== gold.y; y += Math.sign(gold.y - 10)) path.push({ x: gold.x, y: y + Math.sign(gold.y - 10) });
    if (path.length < 3 || gold.y <= 2) continue;
    if (path.some((c) => dots.some((d) => d.x === c.x && d.y === c.y))) continue;
    const keys = path.map((c, i) => {
      const from = i ? path[i - 1] : { x: 5, y: 10 };
      return c.x > from.x ? 'ArrowRight' : c.x < from.x ? 'ArrowLeft' : c.y > from.y ? 'ArrowDown' : 'ArrowUp';
    });
    return { t, keys };
  }
}

const server = await serveSite('python3', join(here, '../platform/web/serve_site.py'), site);
const origin = server.origin;
// The same folder as Python's own file server serves it: plain files, one connection each.
const plain = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', site],
  { stdio: ['ignore', 'pipe', 'ignore'] });
const plainOrigin = await new Promise((resolve) => {
  let out = '';
  plain.stdout.on('data', (d) => {
    out += d;
    const m = out.match(/port (\d+)/);
    if (m) resolve('http://127.0.0.1:' + m[1]);
  });
});
const browser = await launchChromium(puppeteer, '/usr/bin/chromium', 120000);
const { t, keys } = clockWithAClearWalk();
const figures = { arrow: { write: [], paint: [] }, gold: { write: [], paint: [] } };
const idle = (page) => page.waitForFunction(() => window.dotgoldPage && window.dotgoldPage.idle(), { polling: 'raf' });
// From the navigation's start to the first frame painted, in the page's own clock; over this
// machine's loopback, or over a phone's link as the browser makes one (each request 40 ms
// later, 10 Mbit/s down and 5 up).
const phoneLink = { latency: 40, download: 10e6 / 8, upload: 5e6 / 8 };
async function firstFrame(at, link) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setCacheEnabled(false);
  if (link) await page.emulateNetworkConditions(link);
  await page.setViewport({ width: 1280, height: 800 });
  await page.goto(at + '/', { waitUntil: 'load' });
  await idle(page);
  await page.waitForFunction(() => window.dotgoldPage.timing.paint > 0, { polling: 'raf' });
  const ms = await page.evaluate(() => window.dotgoldPage.timing.paint);
  await context.close();
  return ms;
}
const first = { loopback: { ours: [], plain: [] }, 'a phone\'s link': { ours: [], plain: [] } };
try {
  for (let run = 0; run < runs; ++run) {
    for (const [name, link] of [['loopback', null], ['a phone\'s link', phoneLink]]) {
      first[name].ours.push(await firstFrame(origin, link));
      first[name].plain.push(await firstFrame(plainOrigin, link));
    }
  }
  for (let run = 0; run < runs; ++run) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1280, height: 800 });
    await page.evaluateOnNewDocument((ms) => {
      const RealDate = Date;
      window.Date = class extends RealDate {
        constructor(...a) { if (a.length) super(...a); else super(ms); }
        static now() { return ms; }
      };
    }, t * 1000);
    await page.goto(origin + '/', { waitUntil: 'load' });
    await idle(page);
    for (let i = 0; i < keys.length; ++i) {
      await page.keyboard.press(keys[i]);
      await idle(page);
      await page.waitForFunction(() => window.dotgoldPage.timing.paint > window.dotgoldPage.timing.frame, { polling: 'raf' });
      const timing = await page.evaluate(() => window.dotgoldPage.timing);
      const which = i === keys.length - 1 ? figures.gold : i === 0 ? figures.arrow : null;
      if (which) {
        which.write.push(timing.frame - timing.key);
        which.paint.push(timing.paint - timing.frame);
      }
    }
    await context.close();
  }
} finally {
  await browser.close();
  await server.stop();
  plain.kill();
}
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const ms = (v) => median(v).toFixed(1) + ' ms (' + Math.min(...v).toFixed(1) + ' to ' + Math.max(...v).toFixed(1) + ')';
console.log(`${runs} runs, headless Chromium, a cold load: navigation to the first frame painted`);
for (const [name, f] of Object.entries(first)) {
  console.log(`${name}: the game's server ${ms(f.ours)}; python3 -m http.server ${ms(f.plain)}; ` +
    `ratio ${(median(f.ours) / median(f.plain)).toFixed(2)}`);
}
console.log(`${runs} runs, headless Chromium, clock ${t}, ${keys.length} keys onto the gold`);
for (const [name, f] of Object.entries(figures)) {
  console.log(`${name}: key -> write ${ms(f.write)}; write -> paint ${ms(f.paint)}`);
}
