// The page's side of the console host (web_host.cpp): xterm.js is the terminal the frames are
// written to and the keys come from; the page says when the game has ended, and with which
// exit status.
'use strict';

(function () {
  // The console's sixteen colours, as a Windows console shows them, in the order of the ANSI
  // colours the renderer sends them as.
  const consoleColours = {
    black: '#000000',
    red: '#800000',
    green: '#008000',
    yellow: '#808000',
    blue: '#000080',
    magenta: '#800080',
    cyan: '#008080',
    white: '#c0c0c0',
    brightBlack: '#808080',
    brightRed: '#ff0000',
    brightGreen: '#00ff00',
    brightYellow: '#ffff00',
    brightBlue: '#0000ff',
    brightMagenta: '#ff00ff',
    brightCyan: '#00ffff',
    brightWhite: '#ffffff',
  };
  const fontFamily = '"DejaVu Sans Mono", monospace';
  const fontSize = 18;

  const state = document.getElementById('state');
  const end = document.getElementById('end');

  const term = new Terminal({
    cols: 80,
    rows: 25,
    scrollback: 0,
    fontFamily: fontFamily,
    fontSize: fontSize,
    cursorBlink: false,
    cursorStyle: 'underline',
    theme: Object.assign({}, consoleColours, {
      background: '#000000',
      foreground: '#c0c0c0',
      cursor: '#c0c0c0',
      cursorAccent: '#000000',
    }),
  });

  // Whether the program shows the cursor, as its last ESC [ ? 25 h or l said: seen, not
  // consumed, on its way into the terminal.
  let cursorShown = true;
  function watchCursorMode(final, shown) {
    term.parser.registerCsiHandler({ prefix: '?', final: final }, function (params) {
      if (params.includes(25)) cursorShown = shown;
      return false;
    });
  }
  watchCursorMode('h', true);
  watchCursorMode('l', false);

  // Key bytes as xterm.js gives them (the VT sequences of a terminal, in UTF-8), until the
  // program takes them; and the program's wait for them, while there is one.
  let keys = [];
  let wakeWaiter = null;
  // The program waits for keys with no time limit: it has answered all it was given.
  let waitingForever = false;
  const encoder = new TextEncoder();

  function takeKeys(capacity) {
    const taken = keys.slice(0, capacity);
    keys = keys.slice(taken.length);
    return Uint8Array.from(taken);
  }

  term.onData(function (data) {
    if (page.exitStatus !== null) return;  // the game has ended: nobody reads them
    for (const byte of encoder.encode(data)) keys.push(byte);
    if (wakeWaiter) wakeWaiter();
  });

  // What the program calls (web_host.cpp), and what the tests read: how many frames were
  // written, and how many bytes they were.
  const page = {
    frames: 0,
    frameBytes: 0,
    write: function (bytes) {
      page.frames += 1;
      page.frameBytes += bytes.length;
      term.write(bytes);
      return true;
    },
    takeKeys: takeKeys,
    waitForKeys: function (capacity, timeoutMs) {
      if (keys.length) return Promise.resolve(takeKeys(capacity));
      return new Promise(function (resolve) {
        let timer = null;
        waitingForever = timeoutMs < 0;
        wakeWaiter = function () {
          wakeWaiter = null;
          waitingForever = false;
          if (timer !== null) clearTimeout(timer);
          resolve(takeKeys(capacity));
        };
        if (timeoutMs >= 0) {
          timer = setTimeout(function () {
            wakeWaiter = null;
            resolve(new Uint8Array(0));
          }, timeoutMs);
        }
      });
    },
    terminal: term,
    consoleColours: Object.values(consoleColours),
    exitStatus: null,
    idle: function () {
      return waitingForever && keys.length === 0;
    },
    cursorVisible: function () {
      return cursorShown;
    },
  };
  window.dotgoldPage = page;

  function ended(text) {
    state.hidden = true;
    document.getElementById('end-text').textContent = text;
    end.hidden = false;
    document.getElementById('new-game').focus();
  }

  let errorLine = '';
  window.Module = {
    dotgoldPage: page,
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
      state.textContent = 'Playing: the console window has the keys (click on it if it lost them).';
    },
    onExit: function (status) {
      page.exitStatus = status;
      ended('The game has ended (exit status ' + status + ').');
    },
    onAbort: function (what) {
      page.exitStatus = 'aborted';
      ended('The game stopped on an error: ' + what + '.');
    },
  };

  document.getElementById('new-game').addEventListener('click', function () {
    location.reload();
  });
  document.addEventListener('click', function (event) {
    if (end.hidden || !end.contains(event.target)) term.focus();
  });

  // The terminal is opened once its font is there, so that its cells are measured in it; then
  // the program starts.
  document.fonts.load(fontSize + 'px ' + fontFamily).finally(function () {
    term.open(document.getElementById('console'));
    term.focus();
    const program = document.createElement('script');
    program.src = 'dotgold.js';
    document.body.appendChild(program);
  });
})();
