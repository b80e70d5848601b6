// The two things every script that plays the page starts with: the game's own server on a free
// port of 127.0.0.1 (serve_site.py, as ./play --web runs it), and headless Chromium.
import { spawn } from 'node:child_process';

// serve_site.py for SITE: { origin, stop(), said() } once it has said where it serves.
export async function serveSite(python, serveSitePy, site) {
  const server = spawn(python, [serveSitePy, site, '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  let said = '';
  server.stderr.on('data', (d) => (said += d));
  const origin = await new Promise((resolve, reject) => {
    let out = '';
    server.stdout.on('data', (d) => {
      out += d;
      const m = out.match(/http:\/\/127\.0\.0\.1:\d+/);
      if (m) resolve(m[0]);
    });
    server.on('exit', (code) => reject(new Error('serve_site.py ended (' + code + '): ' + said)));
  });
  const ended = new Promise((resolve) => server.on('exit', resolve));
  return {
    origin,
    said: () => said,
    // Stopped, and its port closed, once this resolves.
    stop: () => {
      server.kill();
      return ended;
    },
  };
}

// Headless Chromium, quiet: no first-run pages, no network of its own. It will not start as
// root with its sandbox; as anyone else it keeps it.
export function launchChromium(puppeteer, executablePath, patience, args = []) {
  return puppeteer.launch({
    executablePath,
    headless: true,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'].concat(
      process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [], args),
    timeout: patience,
    protocolTimeout: patience,
  });
}
