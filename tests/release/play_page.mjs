// Plays the web tarball's site as a player would: served from 127.0.0.1 by the game's own
// server (serve_site.py, which ./play --web runs: each file, or its .gz form to a browser that
// takes gzip, as a static host with gzip serves the folder), opened in headless Chromium, and a
// short game played with the keyboard: the first screen, a move, Enter's listing, Escape, and
// the page's word that the game ended with status 0. It reads only what any page of the game
// shows: its text (the status rows, the listing and the end are text in the page, for people who
// cannot see the screen) and its pixels (a move changes them); nothing of how the page draws.
//
//   node play_page.mjs SITE NODE_MODULES CHROMIUM SERVE_SITE
//
// NODE_MODULES holds puppeteer-core. Every wait has a deadline; on a miss it says what the
// page's text was.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const [site, modules, chromium, serveSite] = process.argv.slice(2);
const puppeteer = createRequire(join(modules, 'loader.js'))('puppeteer-core');
const patience = 60000;

// On a free port of 127.0.0.1: the address is the one the server prints.
const server = spawn('python3', [serveSite, site, '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
process.on('exit', () => server.kill());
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
  server.kill();
  rmSync(profile, { recursive: true, force: true });
}
if (failed) {
  console.error('page: ' + failed);
  process.exit(1);
}
