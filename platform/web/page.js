// The page's side of the console host (web_host.cpp): the console window. It draws the screen
// buffer's cells and the cursor on a canvas in a raster font of code page 437, gives the key
// codes of the keyboard and of the on-screen keys (whose labels it draws in the same font),
// keeps the screen's text in the page for screen readers, says when the game has ended, and
// keeps the site for play without a network (service_worker.js). The build puts the table
// windowsKeyCodes before it (key_codes_js.py).
(function () {
  'use strict';
  const cols = 80;
  const rows = 25;
  const glyphWidth = 8;
  const glyphHeight = 16;
  const canvasWidth = cols * glyphWidth;
  const canvasHeight = rows * glyphHeight;

  // The console's sixteen colours by number (1 blue, 2 green, 4 red, 8 bright), as a Windows
  // console shows them.
  const consoleColours = [
    '#000000', '#000080', '#008000', '#008080', '#800000', '#800080', '#808000', '#c0c0c0',
    '#808080', '#0000ff', '#00ff00', '#00ffff', '#ff0000', '#ff00ff', '#ffff00', '#ffffff',
  ];
  // A pixel as the canvas's image holds it, read as one 32-bit word: R, G, B, A in memory.
  const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;
  function pixelOf(hex) {
    const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.substr(i, 2), 16));
    return littleEndian ? ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0
      : ((r << 24) | (g << 16) | (b << 8) | 255) >>> 0;
  }
  const pixels = consoleColours.map(pixelOf);
  // The cursor inverts the colours under it, its alpha left alone.
  const invert = littleEndian ? 0x00ffffff : 0xffffff00;

  // The cursor blinks as a console's does, half a blink period shown and half hidden (the
  // Windows default, 530 ms), shown again whenever a frame is drawn; it stays shown for a
  // person who asks for less motion.
  const blinkMs = 530;
  const lessMotion = matchMedia('(prefers-reduced-motion: reduce)');

  // A key with no character of its own gives the codes of windowsKeyCodes; a character key
  // gives its code page 437 character.
  const keyCodes = windowsKeyCodes;
  // A held on-screen arrow repeats as a held key does on a Windows keyboard by default: first
  // after 500 ms, then 30 times a second. The on-screen Esc ends the game only when held this
  // long, so that a slip of the thumb does not (the keyboard's Escape ends it at once).
  const repeatDelayMs = 500;
  const repeatEveryMs = 1000 / 30;
  const endHoldMs = 1000;
  // The on-screen keys' labels, in code page 437 characters: the console's own arrows.
  const keyLabels = {
    Escape: 'Esc', Enter: 'Enter', ArrowUp: '\x1e', ArrowDown: '\x1f', ArrowLeft: '\x11',
    ArrowRight: '\x10',
  };

  const canvas = document.getElementById('console');
  const context = canvas.getContext('2d', { alpha: false });
  const image = context.createImageData(canvasWidth, canvasHeight);
  const screenPixels = new Uint32Array(image.data.buffer);
  screenPixels.fill(pixels[0]);
  context.putImageData(image, 0, 0);
  const play = document.getElementById('play');
  const screenText = document.getElementById('screen-text');
  const state = document.getElementById('state');
  const end = document.getElementById('end');

  // The font (cp437_font.py): 256 glyphs of 16 rows, a byte a row, high bit leftmost; then
  // each character's code point.
  let glyphs = null;
  let codePoints = null;
  const characterOf = new Map();  // code point -> code page 437 character, for typed keys

  // What the canvas shows: each cell's character and attribute, and the cursor.
  const shown = new Int32Array(cols * rows).fill(-1);
  let cursor = { x: 0, y: 0, size: 25, visible: false };
  let cursorOn = true;
  let blinkTimer = null;
  let dirty = null;  // the rectangle of cells drawn anew since the image was last put

  function markDirty(x, y) {
    if (!dirty) dirty = { left: x, top: y, right: x, bottom: y };
    dirty.left = Math.min(dirty.left, x);
    dirty.top = Math.min(dirty.top, y);
    dirty.right = Math.max(dirty.right, x);
    dirty.bottom = Math.max(dirty.bottom, y);
  }

  function drawCell(x, y) {
    const cell = shown[y * cols + x];
    const glyph = (cell & 0xff) * glyphHeight;
    const fg = pixels[(cell >> 8) & 15];
    const bg = pixels[(cell >> 12) & 15];
    let p = y * glyphHeight * canvasWidth + x * glyphWidth;
    for (let row = 0; row < glyphHeight; ++row, p += canvasWidth) {
      const bits = glyphs[glyph + row];
      for (let column = 0; column < glyphWidth; ++column) {
        screenPixels[p + column] = bits & (0x80 >> column) ? fg : bg;
      }
    }
    markDirty(x, y);
  }

  // The cursor's rows, the bottom ones of its cell as many as its size says (a percentage of
  // the cell, as _setcursortype and SetConsoleCursorInfo give it), inverted.
  function cursorRows(size) {
    return Math.min(glyphHeight, Math.max(1, Math.ceil((glyphHeight * size) / 100)));
  }

  function drawCursor() {
    const { x, y } = cursor;
    if (!cursor.visible || !cursorOn || x < 0 || y < 0 || x >= cols || y >= rows) return;
    const height = cursorRows(cursor.size);
    let p = (y * glyphHeight + glyphHeight - height) * canvasWidth + x * glyphWidth;
    for (let row = 0; row < height; ++row, p += canvasWidth) {
      for (let column = 0; column < glyphWidth; ++column) screenPixels[p + column] ^= invert;
    }
    markDirty(x, y);
  }

  function eraseCursor() {
    const { x, y } = cursor;
    if (cursor.visible && cursorOn && x >= 0 && y >= 0 && x < cols && y < rows) drawCell(x, y);
  }

  function putImage() {
    if (!dirty) return;
    const d = dirty;
    dirty = null;
    context.putImageData(image, 0, 0, d.left * glyphWidth, d.top * glyphHeight,
      (d.right - d.left + 1) * glyphWidth, (d.bottom - d.top + 1) * glyphHeight);
  }

  function restartBlink() {
    clearInterval(blinkTimer);
    blinkTimer = null;
    cursorOn = true;
    if (!cursor.visible || lessMotion.matches) return;
    blinkTimer = setInterval(function () {
      if (cursorOn) eraseCursor();
      cursorOn = !cursorOn;
      drawCursor();
      putImage();
    }, blinkMs);
  }
  lessMotion.addEventListener('change', function () {
    eraseCursor();
    restartBlink();
    drawCursor();
    putImage();
  });

  // The screen's rows that hold text, as text: each row's runs of characters apart from the
  // rest by two blanks or more, those with a letter or a digit in them (the status texts, the
  // listing, the message after the gold), without the field's pictures around them.
  function textOfScreen() {
    const lines = [];
    for (let y = 0; y < rows; ++y) {
      let row = '';
      for (let x = 0; x < cols; ++x) row += String.fromCodePoint(codePoints[shown[y * cols + x] & 0xff]);
      const words = row.split(/\s{2,}/).map((s) => s.trim()).filter((s) => /[A-Za-z0-9]/.test(s));
      if (words.length) lines.push(words.join('   '));
    }
    return lines.join('\n');
  }

  // Key codes typed and not yet taken by the program, and its wait for them while it waits.
  let pending = [];
  let wakeWaiter = null;
  let waiting = false;

  function takeKeys(capacity) {
    const taken = pending.slice(0, capacity);
    pending = pending.slice(taken.length);
    return Uint8Array.from(taken);
  }

  // The last keys given, and when (the benchmark and the tests read them).
  const givenKept = 64;
  function giveCodes(codes, when) {
    if (page.exitStatus !== null) return;  // the game has ended: nobody reads them
    page.timing.key = when;
    page.given.push({ codes: codes, at: when });
    if (page.given.length > givenKept) page.given.shift();
    for (const code of codes) pending.push(code);
    if (wakeWaiter) wakeWaiter();
  }

  // What the program calls (web_host.cpp), and what the tests and the benchmark read: how many
  // frames were drawn, and when the last key came, its frame was drawn and then painted.
  const page = {
    frames: 0,
    timing: { key: 0, frame: 0, paint: 0 },
    given: [],
    exitStatus: null,
    show: function (frame) {
      page.frames += 1;
      if (page.frames === 1) keepForOffline();
      page.timing.frame = performance.now();
      eraseCursor();
      const n = Math.min(rows, frame.rows);
      const m = Math.min(cols, frame.cols);
      for (let y = 0; y < n; ++y) {
        for (let x = 0; x < m; ++x) {
          const i = (y * frame.stride + frame.left + x) * 4;
          const cell = frame.cells[i] | (frame.cells[i + 2] << 8) | (frame.cells[i + 3] << 16);
          if (shown[y * cols + x] === cell) continue;
          shown[y * cols + x] = cell;
          drawCell(x, y);
        }
      }
      cursor = frame.cursor;
      restartBlink();
      drawCursor();
      putImage();
      requestAnimationFrame(function () {
        page.timing.paint = performance.now();
      });
      const text = textOfScreen();
      if (text !== screenText.textContent) screenText.textContent = text;
    },
    takeKeys: takeKeys,
    waitForKeys: function (capacity) {
      if (pending.length) return Promise.resolve(takeKeys(capacity));
      waiting = true;
      return new Promise(function (resolve) {
        wakeWaiter = function () {
          wakeWaiter = null;
          waiting = false;
          resolve(takeKeys(capacity));
        };
      });
    },
    // The program has answered every key: it waits for the next with nothing left to take.
    idle: function () {
      return waiting && pending.length === 0;
    },
    consoleColours: consoleColours,
  };
  window.dotgoldPage = page;

  function codesOfKey(event) {
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    // The browser's own shortcuts, and Tab to leave the page, stay the browser's.
    if ((event.ctrlKey || event.altKey || event.metaKey) && !altGraph) return null;
    if (Object.prototype.hasOwnProperty.call(keyCodes, event.key)) return keyCodes[event.key];
    const points = Array.from(event.key);
    if (points.length !== 1) return null;
    const character = characterOf.get(points[0].codePointAt(0));
    return character === undefined ? null : [character];
  }

  document.addEventListener('keydown', function (event) {
    if (page.exitStatus !== null) return;
    const codes = codesOfKey(event);
    if (!codes) return;
    event.preventDefault();
    giveCodes(codes, event.timeStamp);
  });

  // The on-screen keys: a press gives what the keyboard's key gives; an arrow held repeats;
  // Esc gives its code once held for endHoldMs, and a shorter press says so.
  const playingText = 'Playing: the arrows below or beside the console walk; hold Esc to end the game.';
  const holdText = 'Hold Esc for a second to end the game.';
  for (const button of document.querySelectorAll('#keys button')) {
    const codes = keyCodes[button.dataset.key];
    const repeats = button.dataset.key.startsWith('Arrow');
    const held = button.dataset.key === 'Escape';
    let timer = null;
    let gave = false;
    const release = function (event) {
      clearTimeout(timer);
      clearInterval(timer);
      timer = null;
      if (held && event.type === 'pointerup' && !gave && button.classList.contains('pressed')) {
        state.textContent = holdText;
      }
      button.classList.remove('pressed');
    };
    button.addEventListener('pointerdown', function (event) {
      event.preventDefault();
      release(event);
      button.classList.add('pressed');
      gave = false;
      if (held) {
        timer = setTimeout(function () {
          gave = true;
          giveCodes(codes, performance.now());
        }, endHoldMs);
        return;
      }
      giveCodes(codes, event.timeStamp);
      if (!repeats) return;
      timer = setTimeout(function () {
        giveCodes(codes, performance.now());
        timer = setInterval(function () {
          giveCodes(codes, performance.now());
        }, repeatEveryMs);
      }, repeatDelayMs);
    });
    for (const type of ['pointerup', 'pointercancel', 'pointerleave']) {
      button.addEventListener(type, release);
    }
    button.addEventListener('contextmenu', function (event) {
      event.preventDefault();
    });
  }

  // The console at the largest size the window has room for: a whole number of device pixels
  // for each of the font's pixels, so that every glyph is drawn alike, where that keeps most of
  // the room or gives each font pixel a CSS pixel at least. Otherwise, on a phone whose many
  // device pixels make one of them per font pixel too small to read, or on a window narrower
  // than 640 device pixels, the console fills the room with the font's pixels drawn unevenly
  // but sharp. On a touch screen the keys go below the console or beside it, wherever the
  // console is larger; where turning the phone would make it larger still, the page says so.
  const coarse = matchMedia('(pointer: coarse)');
  const header = document.querySelector('header');
  const footer = document.querySelector('footer');
  const keysBox = document.getElementById('keys');
  const turn = document.getElementById('turn');
  const padding = 8;
  const gap = 12;

  // The keys' box, below the console and beside it.
  function keysSizes() {
    const sizes = {};
    for (const below of [true, false]) {
      play.classList.toggle('keys-below', below);
      sizes[below] = { w: keysBox.offsetWidth, h: keysBox.offsetHeight };
    }
    return sizes;
  }

  // Device pixels to a font pixel for a window of width x height CSS pixels, and where the
  // keys go.
  function consoleScale(width, height, ratio, keys) {
    const room = (w, h) => Math.max(0, Math.min((w * ratio) / canvasWidth, (h * ratio) / canvasHeight));
    const w = width - 2 * padding;
    if (!keys) return { scale: room(w, height), below: true };
    const below = room(w, height - keys.true.h - gap);
    const beside = room(w - keys.false.w - gap, height);
    return { scale: Math.max(below, beside), below: below >= beside };
  }

  function layout() {
    const touch = coarse.matches;
    play.classList.toggle('touch', touch);
    const ratio = window.devicePixelRatio || 1;
    const windowW = document.documentElement.clientWidth;
    const windowH = document.documentElement.clientHeight;
    const keys = touch ? keysSizes() : null;
    const around = () => 2 * padding + header.offsetHeight + 8 + footer.offsetHeight;
    // Turned, the page's header and footer would take about what they take now.
    turn.hidden = true;
    if (touch && windowH > windowW) {
      const now = consoleScale(windowW, windowH - around(), ratio, keys).scale;
      const turned = consoleScale(windowH, windowW - around(), ratio, keys).scale;
      turn.hidden = !(turned > now);
    }
    const fitted = consoleScale(windowW, windowH - around(), ratio, keys);
    play.classList.toggle('keys-below', fitted.below);
    let scale = fitted.scale;
    const whole = Math.floor(scale);
    if (whole >= 1 && (whole >= 0.75 * scale || whole >= ratio)) scale = whole;
    const deviceWidth = Math.max(1, Math.floor(canvasWidth * scale));
    const deviceHeight = Math.max(1, Math.floor(canvasHeight * scale));
    canvas.style.width = cssPixels(deviceWidth, ratio);
    canvas.style.height = cssPixels(deviceHeight, ratio);
    // Its corner on a device pixel, so that no pixel of the font falls across two: moved
    // there, not laid out again (a margin would move a centred box by half of itself).
    onDevicePixel(canvas, ratio);
    drawKeyLabels();
  }

  // Device pixels as CSS pixels, in the sixty-fourths of a CSS pixel that the layout counts in:
  // a hair over rather than a hair under, so that none is lost when the box is snapped.
  function cssPixels(device, ratio) {
    return Math.ceil((device / ratio) * 64) / 64 + 'px';
  }

  // A box moved (it is positioned relative to where it is laid out) to a corner that is a whole
  // CSS pixel and, where one is near, a whole device pixel: a browser draws a box from a whole
  // pixel of one or the other, and one drawn from across a pixel loses a column of its pixels.
  // (At 2.625 device pixels a CSS pixel, every eighth CSS pixel is a device pixel's edge.)
  function onDevicePixel(element, ratio) {
    element.style.left = element.style.top = '0px';
    const box = element.getBoundingClientRect();
    const corner = function (v) {
      const whole = Math.ceil(v - 0.001);
      for (let k = 0; k < 8; ++k) {
        const device = (whole + k) * ratio;
        if (Math.abs(device - Math.round(device)) < 0.001) return whole + k;
      }
      return whole;
    };
    const nudge = (v) => corner(v) - v + 'px';
    element.style.left = nudge(box.left);
    element.style.top = nudge(box.top);
  }

  // Each on-screen key's label in the console's font, a whole number of device pixels to each
  // font pixel: one or two CSS pixels to a font pixel, whichever keeps the label within 40 CSS
  // pixels of the key's 56 (an arrow 16 x 32, "Enter" 40 x 16), fewer where a CSS pixel holds
  // less than a device pixel.
  const labelRoom = 40;
  function drawKeyLabels() {
    if (!glyphs) return;
    const ratio = window.devicePixelRatio || 1;
    for (const button of document.querySelectorAll('#keys button')) {
      const label = keyLabels[button.dataset.key];
      const width = label.length * glyphWidth;
      const wanted = Math.max(1, Math.min(2, Math.floor(labelRoom / width)));
      const scale = Math.max(1, Math.floor(wanted * ratio));
      // Below one device pixel a CSS pixel, the label shrunk to fit.
      const shown = Math.min(scale, wanted * ratio);
      const c = button.querySelector('canvas') || button.appendChild(document.createElement('canvas'));
      c.width = width * scale;
      c.height = glyphHeight * scale;
      c.style.width = cssPixels(width * shown, ratio);
      c.style.height = cssPixels(glyphHeight * shown, ratio);
      onDevicePixel(c, ratio);
      const g = c.getContext('2d');
      g.clearRect(0, 0, c.width, c.height);
      g.fillStyle = getComputedStyle(button).color;
      for (let i = 0; i < label.length; ++i) {
        const glyph = label.charCodeAt(i) * glyphHeight;
        for (let y = 0; y < glyphHeight; ++y) {
          for (let x = 0; x < glyphWidth; ++x) {
            if (glyphs[glyph + y] & (0x80 >> x)) {
              g.fillRect((i * glyphWidth + x) * scale, y * scale, scale, scale);
            }
          }
        }
      }
    }
  }

  window.addEventListener('resize', layout);
  window.addEventListener('orientationchange', layout);
  coarse.addEventListener('change', layout);
  let resolution = null;
  function watchResolution() {
    if (resolution) resolution.removeEventListener('change', onResolution);
    resolution = matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    resolution.addEventListener('change', onResolution);
  }
  function onResolution() {
    watchResolution();
    layout();
  }
  watchResolution();
  layout();

  // The end: the keys put away, the end said as a player would, and a new game offered.
  function ended(text) {
    clearInterval(blinkTimer);
    state.hidden = true;
    play.classList.add('ended');
    document.getElementById('end-text').textContent = text;
    end.hidden = false;
    layout();
    document.getElementById('new-game').focus();
  }

  let errorLine = '';
  // The font, fetched at once with the program (index.html preloads both): the program's start
  // waits for it, as its first frame is drawn in it.
  const fontFailed = function (e) {
    page.exitStatus = 'aborted';
    ended('The game could not start: ' + e.message + '.');
  };
  const fontLoaded = fetch('font/cp437-8x16.font')
    .then(function (response) {
      if (!response.ok) throw new Error('the font did not load (HTTP ' + response.status + ')');
      return response.arrayBuffer();
    })
    .then(function (bytes) {
      if (bytes.byteLength !== 256 * glyphHeight + 256 * 2) throw new Error('the font is damaged');
      glyphs = new Uint8Array(bytes, 0, 256 * glyphHeight);
      const view = new DataView(bytes, 256 * glyphHeight);
      codePoints = Array.from({ length: 256 }, (_, i) => view.getUint16(2 * i, true));
      // Character 0 shows as a space too: a typed space is character 32.
      for (let c = 255; c >= 1; --c) characterOf.set(codePoints[c], c);
      drawKeyLabels();
    });
  fontLoaded.catch(fontFailed);

  window.Module = {
    dotgoldPage: page,
    preRun: [function () {
      Module.addRunDependency('font');
      fontLoaded.then(function () {
        Module.removeRunDependency('font');
      }, function () {});
    }],
    // Standard output is a device of its own: every byte printed goes to the screen buffer at
    // once (web_host.cpp), in order with the console calls.
    stdout: function (byte) {
      Module._dotgold_printed(byte);
    },
    // What the program says on standard error goes to the browser's console, a line at a time.
    stderr: function (byte) {
      if (byte === 10) {
        console.error(errorLine);
        errorLine = '';
      } else {
        errorLine += String.fromCharCode(byte);
      }
    },
    onRuntimeInitialized: function () {
      state.textContent = coarse.matches ? playingText : 'Playing: the arrow keys walk.';
    },
    onExit: function (status) {
      page.exitStatus = status;
      ended(status === 0 ? 'The game is over.' : 'The game stopped on an error (status ' + status + ').');
    },
    onAbort: function (what) {
      page.exitStatus = 'aborted';
      ended('The game stopped on an error: ' + what + '.');
    },
  };

  // After the first frame, the site is kept for play without a network. A new release's
  // worker waits while this page is open; "New game" hands over to it, then loads the page
  // anew from its files.
  let worker = null;
  function keepForOffline() {
    if (!('serviceWorker' in navigator)) return;
    worker = navigator.serviceWorker.register('service_worker.js').catch(function (e) {
      console.warn('dotgold: the site is not kept for play offline: ' + e.message);
      return null;
    });
  }

  document.getElementById('new-game').addEventListener('click', function () {
    Promise.resolve(worker).then(function (registration) {
      const waiting = registration && registration.waiting;
      if (!waiting) return location.reload();
      navigator.serviceWorker.addEventListener('controllerchange', function () {
        location.reload();
      });
      waiting.postMessage('take over');
      setTimeout(function () {
        location.reload();
      }, 3000);
    });
  });
})();
