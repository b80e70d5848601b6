// Plays the web tarball's site as a player would: served from 127.0.0.1 by the game's own
// server (serve_site.py, which ./play --web runs: each file, or its .gz form to a browser that
// takes gzip, as a static host with gzip serves the folder), opened in headless Chromium, and a
// short game played with the keyboard: the first screen, a move, Enter's listing, Escape, and
// the page's word that the game is over. It reads only what any page of the game
// shows: its text (the status rows, the listing and the end are text in the page, for people who
// cannot see the screen) and its pixels (a move changes them); nothing of how the page draws.
//
//   node play_page.mjs SITE NODE_MODULES CHROMIUM SERVE_SITE
//
// NODE_MODULES holds puppeteer-core. Every wait has a deadline; on a miss it says what the
// page's text was.
import { mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchChromium, serveSite } from '../web/site_server.mjs';

const [site, modules, chromium, serveSitePy] = process.argv.slice(2);
const puppeteer = createRequire(join(modules, 'loader.js'))('puppeteer-core');
const patience = 60000;

const server = await serveSite('python3', serveSitePy, site);
const origin = server.origin;
process.on('exit', () => server.stop());
const profile = mkdtempSync(join(tmpdir(), 'dotgold-page-'));
const browser = await launchChromium(puppeteer, chromium, patience, ['--user-data-dir=' + profile]);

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
  await waitFor('the end of the game after Escape', shows('The game is over.', 'New game'));
  if (errors.length) throw new Error('the page threw: ' + errors.join('; '));
  console.log('page: ' + site + ' showed its first screen, moved, listed the dots and ended on Escape');
} catch (e) {
  failed = e.message + '\npage: its text was:\n' +
    (await browser.pages().then((p) => p[p.length - 1].evaluate(() => document.body.innerText)).catch(() => '?'));
} finally {
  await browser.close();
  await server.stop();
  rmSync(profile, { recursive: true, force: true });
}
if (failed) {
  console.error('page: ' + failed);
  process.exit(1);
}
