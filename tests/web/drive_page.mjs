// Plays dotgold's web page in headless Chromium, as a person would with the keyboard or with
// taps on a touch screen, and writes what the browser showed: screenshots of the console window
// read back pixel by pixel, the page's text of the screen, where its keys are. The site is
// served by the game's own server (serve_site.py), each session from a cold start, the clock
// frozen before any of the page's scripts runs.
//
//   node drive_page.mjs PLAN.json OUT.txt
//
// PLAN: { "site", "modules" (node_modules with puppeteer-core), "browser", "python",
//         "server" (serve_site.py), "clock" (seconds since the epoch), "sessions": [...] }
// A session: { "name", "width", "height", "dpr", "touch", "lessMotion",
//   "steps": [{ "name", "keys": [key names: "ArrowDown", "Enter", "x"...] }]  (the first may
//   have none: the first screen; the last ends the game), "newGame": tap or click "New game"
//   after the end, "sizes": [[w, h]...] (the window made each size in turn, the console looked
//   at after each), "hold": [key, ms] (an on-screen key held), "blink": n screenshots }
// OUT, a line each (page_run.cpp reads it):
//   session NAME / fetched URL STATUS ENCODING BYTES / capture NAME X Y W H IMAGE_W IMAGE_H
//   followed by H lines "px CODES" (a code per device pixel: page_run.h) / frames N /
//   text HEX (the page's text of the screen, UTF-8 in hex) / viewport W H SCROLL_W /
//   key NAME X Y W H COLOUR (CSS pixels; COLOUR: of a pixel inside, left of its label) / held FRAMES_HELD
//   FRAMES_AFTER / tapped FRAMES / end STATUS / endtext TEXT / error TEXT
import { spawn } from 'node:child_process';
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

const plan = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const outPath = process.argv[3];
// How long a wait lasts before it fails: only a hung page waits that long, but a browser that
// starts beside a whole test suite on a busy machine can take many seconds.
const patience = 120000;

let puppeteer;
try {
  puppeteer = createRequire(join(plan.modules, 'loader.js'))('puppeteer-core');
} catch (e) {
  console.error('drive_page: puppeteer-core is not installed in ' + plan.modules + ': ' + e.message);
  process.exit(2);
}
if (!existsSync(plan.browser)) {
  console.error('drive_page: no browser at ' + plan.browser + ' (Debian: apt-get install chromium)');
  process.exit(2);
}

const lines = [];
const say = (line) => lines.push(line);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The game's own server, on a free port of 127.0.0.1.
const server = spawn(plan.python, [plan.server, plan.site, '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
let serverSaid = '';
server.stderr.on('data', (d) => (serverSaid += d));
const origin = await new Promise((resolve, reject) => {
  let out = '';
  server.stdout.on('data', (d) => {
    out += d;
    const m = out.match(/http:\/\/127\.0\.0\.1:\d+/);
    if (m) resolve(m[0]);
  });
  server.on('exit', (code) => reject(new Error('serve_site.py ended (' + code + '): ' + serverSaid)));
});

const browser = await puppeteer.launch({
  executablePath: plan.browser,
  headless: true,
  // Chromium will not start as root with its sandbox; as anyone else it keeps it.
  args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'].concat(
    process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),
  timeout: patience,
  protocolTimeout: patience,
});

// A screenshot of the whole window, and in it the console's canvas, read back pixel by pixel:
// each device pixel as a code, 0-15 a console colour, 16-31 a console colour inverted (the
// cursor), 32 any other, written as one base-36 digit.
// Also the colour (0xRRGGBB) of a pixel inside each of keys (CSS boxes), left of its label.
async function capture(page, name, keys = []) {
  const png = await page.screenshot({ encoding: 'base64' });
  const c = await page.evaluate(async (png, keys) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + png;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const ratio = window.devicePixelRatio;
    const box = document.getElementById('console').getBoundingClientRect();
    const x0 = Math.round(box.left * ratio);
    const y0 = Math.round(box.top * ratio);
    const w = Math.round(box.width * ratio);
    const h = Math.round(box.height * ratio);
    // Only what the screenshot holds: a console outside the window is cut here.
    const cw = Math.max(0, Math.min(w, image.width - x0));
    const ch = Math.max(0, Math.min(h, image.height - y0));
    const rgb = window.dotgoldPage.consoleColours.map((hex) => parseInt(hex.slice(1), 16));
    const codes = new Map();
    rgb.forEach((v, k) => codes.set(0xffffff ^ v, 16 + k));
    rgb.forEach((v, k) => codes.set(v, k));
    const rows = [];
    if (cw > 0 && ch > 0) {
      const data = context.getImageData(Math.max(0, x0), Math.max(0, y0), cw, ch).data;
      for (let y = 0; y < ch; ++y) {
        let row = '';
        for (let x = 0; x < cw; ++x) {
          const i = (y * cw + x) * 4;
          const code = codes.get((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
          row += (code === undefined ? 32 : code).toString(36);
        }
        rows.push(row);
      }
    }
    const keyColours = keys.map((k) => {
      const x = Math.floor((k.x + k.w / 8) * ratio);
      const y = Math.floor((k.y + k.h / 2) * ratio);
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) return -1;
      const d = context.getImageData(x, y, 1, 1).data;
      return (d[0] << 16) | (d[1] << 8) | d[2];
    });
    return { x0, y0, w, h, imageW: image.width, imageH: image.height, rows, keyColours };
  }, png, keys);
  say(`capture ${name.replace(/\s+/g, '_')} ${c.x0} ${c.y0} ${c.w} ${c.h} ${c.imageW} ${c.imageH}`);
  for (const row of c.rows) say('px ' + row);
  return c.keyColours;
}

async function pageState(page) {
  const s = await page.evaluate(() => ({
    frames: window.dotgoldPage.frames,
    text: document.getElementById('screen-text').textContent,
  }));
  say('frames ' + s.frames);
  say('text ' + Buffer.from(s.text, 'utf8').toString('hex'));
}

// The game has answered every key and waits for the next, its frame drawn and painted.
async function settle(page) {
  await page.waitForFunction(() => window.dotgoldPage && window.dotgoldPage.idle(),
    { timeout: patience, polling: 10 });
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
}

// A key pressed as the session's player presses it: on the keyboard, or a tap on the
// on-screen key of that name.
async function press(page, session, key) {
  if (!session.touch) return page.keyboard.press(key);
  const centre = await page.$eval(`#keys button[data-key="${key}"]`, (b) => {
    const r = b.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  await page.touchscreen.tap(centre.x, centre.y);
}

const keysOf = (page) =>
  page.evaluate(() => Array.from(document.querySelectorAll('#keys button')).map((b) => {
    const r = b.getBoundingClientRect();
    return { name: b.dataset.key, x: r.left, y: r.top, w: r.width, h: r.height };
  }));

async function sayViewport(page) {
  const v = await page.evaluate(() => ({
    w: document.documentElement.clientWidth,
    h: document.documentElement.clientHeight,
    scroll: document.documentElement.scrollWidth,
  }));
  say(`viewport ${v.w} ${v.h} ${v.scroll}`);
}

async function runSession(session) {
  say('session ' + session.name);
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setCacheEnabled(false);
  page.on('pageerror', (e) => say('error page: ' + String(e).replace(/\s+/g, ' ')));
  await page.setViewport({ width: session.width, height: session.height,
    deviceScaleFactor: session.dpr, isMobile: session.touch, hasTouch: session.touch });
  if (session.lessMotion) {
    await page.emulateMediaFeatures([{ name: 'prefers-reduced-motion', value: 'reduce' }]);
  }
  // What the load fetched, and its bytes on the wire.
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  const requests = new Map();
  cdp.on('Network.requestWillBeSent', (e) => requests.set(e.requestId, { url: e.request.url }));
  cdp.on('Network.responseReceived', (e) => {
    const r = requests.get(e.requestId);
    if (!r) return;
    r.status = e.response.status;
    const headers = Object.fromEntries(Object.entries(e.response.headers).map(([k, v]) => [k.toLowerCase(), v]));
    r.encoding = headers['content-encoding'] || 'none';
  });
  cdp.on('Network.loadingFinished', (e) => {
    const r = requests.get(e.requestId);
    if (r) r.bytes = e.encodedDataLength;
  });
  cdp.on('Network.loadingFailed', (e) => {
    const r = requests.get(e.requestId);
    if (r) r.bytes = -1;
  });
  await page.evaluateOnNewDocument((ms) => {
    const RealDate = Date;
    class FrozenDate extends RealDate {
      constructor(...args) {
        if (args.length === 0) super(ms);
        else super(...args);
      }
      static now() {
        return ms;
      }
    }
    window.Date = FrozenDate;
  }, plan.clock * 1000);
  await page.goto(origin + '/', { waitUntil: 'load', timeout: patience });
  await settle(page);
  for (const r of requests.values()) {
    if (r.url.startsWith('data:')) continue;
    say(`fetched ${r.url} ${r.status} ${r.encoding} ${r.bytes}`);
  }

  const steps = session.steps || [];
  for (let i = 0; i < steps.length; ++i) {
    const step = steps[i];
    for (const key of step.keys) await press(page, session, key);
    if (i === steps.length - 1) {
      await page.waitForFunction(() => window.dotgoldPage.exitStatus !== null, { timeout: patience });
      await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
    } else {
      await settle(page);
    }
    await capture(page, step.name);
    await pageState(page);
  }
  if (steps.length) {
    const end = await page.evaluate(() => ({
      status: window.dotgoldPage.exitStatus,
      text: document.getElementById('end').hidden ? '' : document.getElementById('end').innerText,
    }));
    say('end ' + end.status);
    say('endtext ' + end.text.replace(/\s+/g, ' ').trim());
  }
  if (session.newGame) {
    const button = await page.$('#new-game');
    const box = await button.boundingBox();
    const reload = page.waitForNavigation({ waitUntil: 'load', timeout: patience });
    if (session.touch) await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    else await button.click();
    await reload;
    await settle(page);
    await capture(page, 'the new game');
    await pageState(page);
  }

  for (const [w, h] of session.sizes || []) {
    await page.setViewport({ width: w, height: h, deviceScaleFactor: session.dpr,
      isMobile: session.touch, hasTouch: session.touch });
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const keys = await keysOf(page);
    const colours = await capture(page, `${w}x${h}`, keys);
    await sayViewport(page);
    keys.forEach((k, i) => say(`key ${k.name} ${k.x} ${k.y} ${k.w} ${k.h} ${colours[i]}`));
  }

  if (session.hold) {
    const [key, ms] = session.hold;
    const centre = await page.$eval(`#keys button[data-key="${key}"]`, (b) => {
      const r = b.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    const frames = () => page.evaluate(() => window.dotgoldPage.frames);
    let before = await frames();
    await page.touchscreen.tap(centre.x, centre.y);
    await settle(page);
    say('tapped ' + ((await frames()) - before));
    before = await frames();
    await page.touchscreen.touchStart(centre.x, centre.y);
    await sleep(ms);
    await page.touchscreen.touchEnd();
    await settle(page);
    const held = (await frames()) - before;
    await sleep(300);
    await settle(page);
    say(`held ${held} ${(await frames()) - before - held}`);
  }

  for (let i = 0; i < (session.blink || 0); ++i) {
    await capture(page, 'blink ' + i);
    await sleep(190);
  }
  await context.close();
}

try {
  for (const session of plan.sessions) {
    try {
      await runSession(session);
    } catch (e) {
      say('error drive_page: ' + session.name + ': ' + String(e && e.stack ? e.stack : e).replace(/\s+/g, ' '));
    }
  }
} finally {
  await browser.close();
  server.kill();
}
if (serverSaid) say('error server: ' + serverSaid.replace(/\s+/g, ' '));
writeFileSync(outPath, lines.join('\n') + '\n');
