// Plays dotgold's web page in headless Chromium, as a person would with the keyboard, and
// writes what xterm.js shows after each step as JSON: every cell's text and colours, and the
// cursor. The page is served from 127.0.0.1 by this script, its clock frozen before any of its
// scripts runs.
//
//   node drive_page.mjs PLAN.json OUT.txt
//
// PLAN: { "site": folder, "modules": the node_modules folder with puppeteer-core,
//         "browser": chromium's path, "clock": seconds since the epoch,
//         "steps": [{ "name": ..., "keys": [puppeteer key names], "pixels": bool }] }
// The first step may have no keys: the first screen. After the last step the page must say
// the game has ended. OUT, a line each (web_page_test.cpp reads it):
//   step NAME / cursor X Y VISIBLE / frames N BYTES (so far) / focused 0|1 /
//   25 lines: row CP,FG,BG ...
//   (colours: an ANSI palette index, -1 the terminal's default, 1000+ an RGB colour)
//   pixels BLACK_SHARE PLAYER_LIT PLAYER_CELL C0 ... C15 (pixel counts of the console colours)
//   refocused 0|1 (a click gave the keys back after the first step)
//   end STATUS / endtext TEXT / offorigin URL / error TEXT
import { readFileSync, writeFileSync, existsSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { extname, join, normalize, sep } from 'node:path';

const plan = JSON.parse(readFileSync(process.argv[2], 'utf8'));
// How long a wait lasts before it fails: only a hung page waits that long, but a browser that
// starts beside a whole test suite on a busy machine can take many seconds.
const patience = 120000;
const outPath = process.argv[3];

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

// A static file server of the site, as any would serve it; wasm with its own type, so that
// the browser compiles it while it streams.
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.ttf': 'font/ttf',
};
const root = normalize(plan.site);
const server = createServer((req, res) => {
  const path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
  const file = normalize(join(root, path === '/' ? 'index.html' : path));
  if (!file.startsWith(root + sep) || !existsSync(file)) {
    res.writeHead(404);
    res.end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
  res.end(readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const origin = 'http://127.0.0.1:' + server.address().port;

const browser = await puppeteer.launch({
  executablePath: plan.browser,
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--font-render-hinting=none'],
  timeout: patience,
  protocolTimeout: patience,
});
const result = { steps: [], end: null, offOrigin: [], errors: [], refocused: false };
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 700 });
  page.on('pageerror', (e) => result.errors.push(String(e)));
  page.on('request', (r) => {
    // The page's own screenshot, read back as a data: URL, is not a fetch.
    if (!r.url().startsWith(origin + '/') && !r.url().startsWith('data:')) result.offOrigin.push(r.url());
  });
  // The clock the program seeds its field with, frozen before the page's first script.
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

  // The game has answered every key: it waits for the next one with nothing left to take,
  // and xterm.js has drawn all it was written.
  const settle = async () => {
    await page.waitForFunction(
      () => window.dotgoldPage && window.dotgoldPage.idle(),
      { timeout: patience, polling: 10 });
    await page.evaluate(() => new Promise((r) => window.dotgoldPage.terminal.write('', r)));
  };
  const readScreen = () =>
    page.evaluate(() => {
      const page = window.dotgoldPage;
      const buffer = page.terminal.buffer.active;
      const colour = (isDefault, isPalette, value) => (isDefault ? -1 : isPalette ? value : 1000 + value);
      const rows = [];
      for (let y = 0; y < page.terminal.rows; ++y) {
        const line = buffer.getLine(buffer.viewportY + y);
        const cells = [];
        for (let x = 0; x < page.terminal.cols; ++x) {
          const c = line.getCell(x);
          cells.push([
            c.getChars() || ' ',
            colour(c.isFgDefault(), c.isFgPalette(), c.getFgColor()),
            colour(c.isBgDefault(), c.isBgPalette(), c.getBgColor()),
          ]);
        }
        rows.push(cells);
      }
      return {
        rows,
        cursor: { x: buffer.cursorX, y: buffer.cursorY, visible: page.cursorVisible() },
        frames: page.frames,
        frameBytes: page.frameBytes,
        focused: document.activeElement === page.terminal.textarea,
      };
    });

  // A screenshot of the console window's cells, as the browser shows them, read back pixel by
  // pixel: how much of it is black, how many pixels of the player's cell are lit, and how many
  // pixels have each of the console's sixteen colours exactly.
  const pixelFigures = async (page) => {
    const clip = await page.$eval('.xterm-screen', (e) => {
      const r = e.getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    });
    const png = await page.screenshot({ clip, encoding: 'base64' });
    return page.evaluate(async (png) => {
      const image = new Image();
      image.src = 'data:image/png;base64,' + png;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const data = context.getImageData(0, 0, image.width, image.height).data;
      const term = window.dotgoldPage.terminal;
      const palette = window.dotgoldPage.consoleColours;
      const rgbOf = (hex) => [1, 3, 5].map((i) => parseInt(hex.substr(i, 2), 16));
      const colours = palette.map(rgbOf);
      const counts = colours.map(() => 0);
      let black = 0;
      for (let i = 0; i < data.length; i += 4) {
        const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
        if (r === 0 && g === 0 && b === 0) ++black;
        colours.forEach((c, k) => {
          if (c[0] === r && c[1] === g && c[2] === b) ++counts[k];
        });
      }
      // The player's cell: where the buffer holds the smiling face.
      const cellW = image.width / term.cols;
      const cellH = image.height / term.rows;
      let lit = 0;
      let cell = 0;
      const buffer = term.buffer.active;
      for (let y = 0; y < term.rows; ++y) {
        const x = buffer.getLine(buffer.viewportY + y).translateToString(false).indexOf('\u263a');
        if (x < 0) continue;
        for (let py = Math.round(y * cellH); py < Math.round((y + 1) * cellH); ++py) {
          for (let px = Math.round(x * cellW); px < Math.round((x + 1) * cellW); ++px) {
            const i = (py * image.width + px) * 4;
            ++cell;
            if (data[i] || data[i + 1] || data[i + 2]) ++lit;
          }
        }
        break;
      }
      return { black: black / (data.length / 4), lit, cell, counts };
    }, png);
  };

  for (let i = 0; i < plan.steps.length; ++i) {
    const step = plan.steps[i];
    const last = i === plan.steps.length - 1;
    for (const key of step.keys) await page.keyboard.press(key);
    if (last) {
      await page.waitForFunction(() => window.dotgoldPage.exitStatus !== null, { timeout: patience });
      await page.evaluate(() => new Promise((r) => window.dotgoldPage.terminal.write('', r)));
    } else {
      await settle();
    }
    const screen = await readScreen();
    screen.name = step.name;
    if (step.pixels) screen.pixels = await pixelFigures(page);
    result.steps.push(screen);
    if (i === 0) {
      // The keys go elsewhere (the terminal loses focus), and a click on the page gives them
      // back.
      await page.evaluate(() => window.dotgoldPage.terminal.blur());
      const lost = await page.evaluate(() => document.activeElement !== window.dotgoldPage.terminal.textarea);
      await page.click('h1');
      const back = await page.evaluate(() => document.activeElement === window.dotgoldPage.terminal.textarea);
      result.refocused = lost && back;
    }
  }
  result.end = await page.evaluate(() => ({
    status: window.dotgoldPage.exitStatus,
    text: document.getElementById('end').hidden ? '' : document.getElementById('end').innerText,
    newGame: !!document.getElementById('new-game'),
  }));
} catch (e) {
  result.errors.push('drive_page: ' + (e && e.stack ? e.stack : String(e)));
} finally {
  await browser.close();
  server.close();
}

const lines = [];
for (const s of result.steps) {
  lines.push('step ' + s.name);
  lines.push(`cursor ${s.cursor.x} ${s.cursor.y} ${s.cursor.visible ? 1 : 0}`);
  lines.push('frames ' + s.frames + ' ' + s.frameBytes);
  lines.push('focused ' + (s.focused ? 1 : 0));
  for (const row of s.rows) {
    lines.push('row ' + row.map(([ch, fg, bg]) => `${ch.codePointAt(0)},${fg},${bg}`).join(' '));
  }
  if (s.pixels) {
    const p = s.pixels;
    lines.push(`pixels ${p.black} ${p.lit} ${p.cell} ${p.counts.join(' ')}`);
  }
}
lines.push('refocused ' + (result.refocused ? 1 : 0));
if (result.end) {
  lines.push('end ' + result.end.status);
  lines.push('endtext ' + result.end.text.replace(/\s+/g, ' ').trim());
}
for (const url of result.offOrigin) lines.push('offorigin ' + url);
for (const e of result.errors) lines.push('error ' + e.replace(/\s+/g, ' '));
writeFileSync(outPath, lines.join('\n') + '\n');
