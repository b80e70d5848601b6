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
// A session: { "name", "width", "height", "dpr", "touch", "lessMotion", "dark",
//   "steps": [{ "name", "keys": [key names: "ArrowDown", "Enter", "x"...] }]  (the first may
//   have none: the first screen; the last ends the game), "newGame": tap or click "New game"
//   after the end, "sizes": [[w, h]...] (the window made each size in turn, the console looked
//   at after each), "hold": [key, ms] (an on-screen key held), "blink": n screenshots,
//   "chords": [["Alt", "ArrowDown"]...] (pressed at the first screen: none is the game's),
//   "tapEscape": a short tap on the on-screen Esc before the last step, "offline": the site
//   kept by its service worker, its server stopped, the page loaded again before the steps,
//   "installable": the browser's word on installing the page, "probePolicy": an inline script
//   tried once the game has ended (the policy must refuse it) }
// On touch, a step's "Escape" is the on-screen Esc held until the game ends.
// OUT, a line each (page_run.cpp reads it):
//   session NAME / fetched URL STATUS ENCODING BYTES INITIATOR / policy HEADER /
//   capture NAME X Y W H IMAGE_W IMAGE_H followed by H lines "px CODES" (a code per device
//   pixel: page_run.h) / frames N / text HEX (the page's text of the screen, UTF-8 in hex) /
//   viewport W H SCROLL_W TURN (TURN: 1 where the page asks for the phone to be turned) /
//   edge COLOURS (the colours of the ring of device pixels around the console) /
//   key NAME X Y W H (CSS pixels) followed by "kx CODES" lines (the key's device pixels: 0 its
//   face, 1 its label's colour, 2 any other) / keysafter N (key-coloured pixels left in the
//   keys' boxes after the end) / held FRAMES_HELD FRAMES_AFTER / repeats MS... (when each code
//   of the hold came, from the press) / tapped FRAMES / chord NAME CODES_GIVEN FRAMES /
//   escapetap CODES_GIVEN STATE_TEXT / installability ERRORS / probe VIOLATIONS /
//   end STATUS / endtext TEXT / error TEXT (the page's errors, its policy's violations)
import { existsSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';
import { launchChromium, serveSite } from './site_server.mjs';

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

const server = await serveSite(plan.python, plan.server, plan.site);
const browser = await launchChromium(puppeteer, plan.browser, patience);

// The page's colours of an on-screen key (page.css): its face and its label.
const keyFace = 0x303030;
const keyLabel = 0xe0e0e0;

// A screenshot of the whole window, and in it the console's canvas, read back pixel by pixel:
// each device pixel as a code, 0-15 a console colour, 16-31 a console colour inverted (the
// cursor), 32 any other, written as one base-36 digit. Also each of keys (CSS boxes) the same
// way, its device pixels 0 the key's face, 1 its label's colour, 2 any other; and the colours
// of the ring of device pixels around the console.
// The screenshot is read in a blank page of its own: the game's page lets no image in from a
// data: address.
let decoder = null;
async function capture(page, name, keys = [], written = true) {
  const png = await page.screenshot({ encoding: 'base64' });
  const where = await page.evaluate(() => ({
    ratio: window.devicePixelRatio,
    box: document.getElementById('console').getBoundingClientRect().toJSON(),
    colours: window.dotgoldPage.consoleColours,
  }));
  // (In a window of its own: a second tab in the page's window would hide the page.)
  decoder = decoder || (await (await browser.createBrowserContext()).newPage());
  const c = await decoder.evaluate(async (png, keys, keyFace, keyLabel, where) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + png;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const { ratio, box } = where;
    const x0 = Math.round(box.left * ratio);
    const y0 = Math.round(box.top * ratio);
    const w = Math.round(box.width * ratio);
    const h = Math.round(box.height * ratio);
    // Only what the screenshot holds: a console outside the window is cut here.
    const cw = Math.max(0, Math.min(w, image.width - x0));
    const ch = Math.max(0, Math.min(h, image.height - y0));
    const rgb = where.colours.map((hex) => parseInt(hex.slice(1), 16));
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
    const colourAt = (x, y) => {
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) return -1;
      const d = context.getImageData(x, y, 1, 1).data;
      return (d[0] << 16) | (d[1] << 8) | d[2];
    };
    const keyPixels = keys.map((k) => {
      const kx = Math.round(k.x * ratio);
      const ky = Math.round(k.y * ratio);
      const kw = Math.max(0, Math.min(Math.round(k.w * ratio), image.width - kx));
      const kh = Math.max(0, Math.min(Math.round(k.h * ratio), image.height - ky));
      const lines = [];
      if (kx >= 0 && ky >= 0 && kw > 0 && kh > 0) {
        const data = context.getImageData(kx, ky, kw, kh).data;
        for (let y = 0; y < kh; ++y) {
          let line = '';
          for (let x = 0; x < kw; ++x) {
            const i = (y * kw + x) * 4;
            const rgb = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
            line += rgb === keyFace ? '0' : rgb === keyLabel ? '1' : '2';
          }
          lines.push(line);
        }
      }
      return lines;
    });
    const edge = new Set();
    for (let x = x0 - 1; x <= x0 + w; ++x) edge.add(colourAt(x, y0 - 1)).add(colourAt(x, y0 + h));
    for (let y = y0; y < y0 + h; ++y) edge.add(colourAt(x0 - 1, y)).add(colourAt(x0 + w, y));
    edge.delete(-1);
    return { x0, y0, w, h, imageW: image.width, imageH: image.height, rows, keyPixels,
      edge: Array.from(edge) };
  }, png, keys, keyFace, keyLabel, where);
  if (!written) return c;
  say(`capture ${name.replace(/\s+/g, '_')} ${c.x0} ${c.y0} ${c.w} ${c.h} ${c.imageW} ${c.imageH}`);
  for (const row of c.rows) say('px ' + row);
  return c;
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
// on-screen key of that name; the on-screen Esc held until the game has ended.
async function press(page, session, key) {
  if (!session.touch) return page.keyboard.press(key);
  const centre = await page.$eval(`#keys button[data-key="${key}"]`, (b) => {
    const r = b.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  if (key !== 'Escape') return page.touchscreen.tap(centre.x, centre.y);
  await page.touchscreen.touchStart(centre.x, centre.y);
  await page.waitForFunction(() => window.dotgoldPage.exitStatus !== null, { timeout: patience });
  await page.touchscreen.touchEnd();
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
    turn: !document.getElementById('turn').hidden,
  }));
  say(`viewport ${v.w} ${v.h} ${v.scroll} ${v.turn ? 1 : 0}`);
}

const given = (page) => page.evaluate(() => window.dotgoldPage.given.length);
const framesOf = (page) => page.evaluate(() => window.dotgoldPage.frames);
const oneLine = (text) => String(text).replace(/\s+/g, ' ').trim();

// The session's page, opened on origin, the clock frozen and the policy's violations noted
// before any of the page's scripts runs.
async function openPage(context, session, requests) {
  const page = await context.newPage();
  await page.setCacheEnabled(false);
  page.on('pageerror', (e) => say('error page: ' + oneLine(e)));
  page.on('console', (m) => {
    if (m.type() === 'error' && !session.probing) say('error console: ' + oneLine(m.text()));
  });
  await page.setViewport({ width: session.width, height: session.height,
    deviceScaleFactor: session.dpr, isMobile: session.touch, hasTouch: session.touch });
  await page.emulateMediaFeatures([
    { name: 'prefers-reduced-motion', value: session.lessMotion ? 'reduce' : 'no-preference' },
    { name: 'prefers-color-scheme', value: session.dark ? 'dark' : 'light' }]);
  // What the load fetched, who asked for it, and its bytes on the wire.
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  cdp.on('Network.requestWillBeSent', (e) => requests.set(e.requestId,
    { url: e.request.url, initiator: e.initiator.type, document: e.type === 'Document' }));
  cdp.on('Network.responseReceived', (e) => {
    const r = requests.get(e.requestId);
    if (!r) return;
    r.status = e.response.status;
    const headers = Object.fromEntries(Object.entries(e.response.headers).map(([k, v]) => [k.toLowerCase(), v]));
    r.encoding = headers['content-encoding'] || 'none';
    r.policy = headers['content-security-policy'] || 'none';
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
    window.dotgoldViolations = [];
    document.addEventListener('securitypolicyviolation', (e) => {
      window.dotgoldViolations.push(e.violatedDirective + ' ' + (e.blockedURI || 'inline'));
    }, true);
  }, plan.clock * 1000);
  return { page, cdp };
}

async function sayViolations(page) {
  for (const v of await page.evaluate(() => window.dotgoldViolations.splice(0))) {
    say('error policy: ' + v);
  }
}

// The service worker has kept the site and answers for the page.
const kept = (page) => page.waitForFunction(async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  return registration && registration.active && navigator.serviceWorker.controller !== null;
}, { timeout: patience, polling: 50 });

async function runSession(session) {
  say('session ' + session.name);
  // A browser installs no page of a private window: the installable page in the browser's own
  // profile, on an origin of its own, as the offline one is, so that what their workers keep
  // serves no other session.
  const context = session.installable ? browser.defaultBrowserContext()
    : await browser.createBrowserContext();
  const requests = new Map();
  const { page, cdp } = await openPage(context, session, requests);
  const ownServer = session.offline || session.installable;
  const site = ownServer ? await serveSite(plan.python, plan.server, plan.site) : server;
  await page.goto(site.origin + '/', { waitUntil: 'load', timeout: patience });
  await settle(page);
  if (session.offline) {
    // One visit, then no server: the page again, from what its worker kept.
    await kept(page);
    await site.stop();
    requests.clear();
    await page.reload({ waitUntil: 'load', timeout: patience });
    await settle(page);
  }
  for (const r of requests.values()) {
    if (r.url.startsWith('data:')) continue;
    say(`fetched ${r.url} ${r.status} ${r.encoding} ${r.bytes} ${r.initiator}`);
    if (r.document) say('policy ' + r.policy);
  }

  for (const chord of session.chords || []) {
    const [before, framesBefore] = [await given(page), await framesOf(page)];
    for (const key of chord) await page.keyboard.down(key);
    for (const key of [...chord].reverse()) await page.keyboard.up(key);
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => r())));
    say(`chord ${chord.join('+')} ${(await given(page)) - before} ${(await framesOf(page)) - framesBefore}`);
  }

  const steps = session.steps || [];
  for (let i = 0; i < steps.length; ++i) {
    const step = steps[i];
    if (session.tapEscape && i === steps.length - 1) {
      // A tap on Esc, as by a slip, and a wait past the hold that would end the game.
      const before = await given(page);
      const esc = await page.$eval('#keys button[data-key="Escape"]', (b) => {
        const r = b.getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      });
      await page.touchscreen.tap(esc.x, esc.y);
      await sleep(1500);
      const state = await page.$eval('#state', (p) => p.innerText);
      say(`escapetap ${(await given(page)) - before} ${oneLine(state)}`);
    }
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
    say('endtext ' + oneLine(end.text));
    if (session.touch) {
      const after = await capture(page, 'after the end', await keysOf(page), false);
      say('keysafter ' + after.keyPixels.join('').split('').filter((c) => c === '0').length);
    }
  }
  if (session.installable) {
    await kept(page);
    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    say('installability ' + (installabilityErrors.map((e) => e.errorId).join(',') || 'none'));
    const manifest = await cdp.send('Page.getAppManifest');
    for (const e of manifest.errors) say('error manifest: ' + oneLine(e.message));
  }
  await sayViolations(page);
  if (session.probePolicy) {
    session.probing = true;
    const ran = await page.evaluate(async () => {
      const script = document.createElement('script');
      script.textContent = 'window.dotgoldInline = true;';
      document.body.appendChild(script);
      await new Promise((r) => setTimeout(r, 100));
      return window.dotgoldInline === true;
    });
    const reported = await page.evaluate(() => window.dotgoldViolations.splice(0));
    say('probe ' + (ran ? 'ran' : reported.length ? 'refused' : 'refused unreported'));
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
    const c = await capture(page, `${w}x${h}`, keys);
    await sayViewport(page);
    say('edge ' + c.edge.map((v) => v.toString(16).padStart(6, '0')).join(' '));
    keys.forEach((k, i) => {
      say(`key ${k.name} ${k.x} ${k.y} ${k.w} ${k.h}`);
      for (const line of c.keyPixels[i]) say('kx ' + line);
    });
  }

  if (session.hold) {
    const [key, ms] = session.hold;
    const centre = await page.$eval(`#keys button[data-key="${key}"]`, (b) => {
      const r = b.getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    let before = await framesOf(page);
    await page.touchscreen.tap(centre.x, centre.y);
    await settle(page);
    say('tapped ' + ((await framesOf(page)) - before));
    before = await framesOf(page);
    const givenBefore = await given(page);
    await page.touchscreen.touchStart(centre.x, centre.y);
    await sleep(ms);
    await page.touchscreen.touchEnd();
    await settle(page);
    const held = (await framesOf(page)) - before;
    const times = await page.evaluate((n) => window.dotgoldPage.given.slice(n).map((g) => g.at), givenBefore);
    await sleep(300);
    await settle(page);
    say(`held ${held} ${(await framesOf(page)) - before - held}`);
    say('repeats ' + times.map((t) => (t - times[0]).toFixed(1)).join(' '));
  }

  // The pauses step through the blink's period (530 ms) 151 ms at a time, so that the
  // screenshots fall in both of its halves however long each takes on a busy machine.
  for (let i = 0; i < (session.blink || 0); ++i) {
    await capture(page, 'blink ' + i);
    await sleep(190 + ((i * 151) % 530));
  }
  await sayViolations(page);
  if (session.installable) await page.close();
  else await context.close();
  if (ownServer) {
    await site.stop();
    if (site.said()) say('error server: ' + oneLine(site.said()));
  }
}

try {
  for (const session of plan.sessions) {
    try {
      await runSession(session);
    } catch (e) {
      say('error drive_page: ' + session.name + ': ' + oneLine(e && e.stack ? e.stack : e));
    }
  }
} finally {
  await browser.close();
  await server.stop();
}
if (server.said()) say('error server: ' + oneLine(server.said()));
writeFileSync(outPath, lines.join('\n') + '\n');
