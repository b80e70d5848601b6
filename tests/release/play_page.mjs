// Plays the web tarball's site as a player would: served from 127.0.0.1 by this script as any
// static host serves a folder, opened in headless Chromium, and a short game played with the
// keyboard: the first screen, a move, Enter's listing, Escape, and the page's word that the
// game ended with status 0. It reads only what any page of the game shows: its text (the status
// rows, the listing and the end are text in the page, for people who cannot see the screen) and
// its pixels (a move changes them); nothing of how the page draws.
//
//   node play_page.mjs SITE NODE_MODULES CHROMIUM
//
// NODE_MODULES holds puppeteer-core. Every wait has a deadline; on a miss it says what the
// page's text was.
import { readFileSync, existsSync, statSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:http';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { extname, join, normalize, sep } from 'node:path';

const [site, modules, chromium] = process.argv.slice(2);
const puppeteer = createRequire(join(modules, 'loader.js'))('puppeteer-core');
const patience = 60000;

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ttf': 'font/ttf',
  '.woff2': 'font/woff2',
};
const root = normalize(site);
const server = createServer((req, res) => {
  const path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
  let file = normalize(join(root, path));
  if (existsSync(file) && statSync(file).isDirectory()) file = join(file, 'index.html');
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

const profile = mkdtempSync(join(tmpdir(), 'dotgold-page-'));
const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--user-data-dir=' + profile];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args,
  timeout: patience, protocolTimeout: patience });

let failed = null;
const errors = [];
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 800 });
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.goto(origin + '/', { waitUntil: 'load', timeout: patience });
  const text = () => page.evaluate(() => document.body.innerText);
  const waitFor = async (what, test) => {
    const end = Date.now() + patience;
    for (;;) {
      if (await test()) return;
      if (Date.now() > end) throw new Error('no ' + what + ' within ' + patience / 1000 + ' s');
      await new Promise((r) => setTimeout(r, 50));
    }
  };
  const shows = (...parts) => async () => {
    const t = await text();
    return parts.every((p) => t.includes(p));
  };

  await waitFor('first screen', shows('items.numberOfDots = 0', 'Have gold == 0', 'Score: 0'));
  const before = await page.screenshot({ encoding: 'base64' });
  await page.keyboard.press('ArrowDown');
  await waitFor('move after ArrowDown (the page\'s pixels unchanged)', async () => {
    return (await page.screenshot({ encoding: 'base64' })) !== before;
  });
  await page.keyboard.press('Enter');
  await waitFor('listing of the dots after Enter', shows('dot 1 Xpos: ', 'dot 3 Ypos: '));
  await page.keyboard.press('Escape');
  await waitFor('end of the game with status 0 after Escape', async () => /exit status 0\b/.test(await text()));
  if (errors.length) throw new Error('the page threw: ' + errors.join('; '));
  console.log('page: ' + site + ' showed its first screen, moved, listed the dots and ended with status 0 on Escape');
} catch (e) {
  failed = e.message + '\npage: its text was:\n' +
    (await browser.pages().then((p) => p[p.length - 1].evaluate(() => document.body.innerText)).catch(() => '?'));
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
if (failed) {
  console.error('page: ' + failed);
  process.exit(1);
}
