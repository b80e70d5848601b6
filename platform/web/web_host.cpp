// The console host in a web page: the same core as on a terminal, with the page (page.js) as
// its console window. The page draws the screen buffer's cells and the cursor on a canvas, and
// gives the key codes typed on it, as a console's keyboard does; no terminal between them.
#include <emscripten.h>
#include <stdio.h>

#include "core/console_window.h"
#include "windows_api/process_console.h"

namespace {

// clang-format off

// One frame: the page draws the window's cols x rows cells, from (left, top) of a buffer whose
// rows are stride cells long, each cell four bytes (the character, a spare byte, the attribute
// in two bytes, low first), and the cursor at (cursorX, cursorY) of the window.
EM_JS(void, pageShow, (const void* cells, int stride, int left, int top, int cols, int rows,
                       int cursorX, int cursorY, int cursorSize, int cursorVisible), {
    Module.dotgoldPage.show({
        cells: HEAPU8.subarray(cells + stride * top * 4, cells + stride * (top + rows) * 4),
        stride: stride, left: left, cols: cols, rows: rows,
        cursor: { x: cursorX, y: cursorY, size: cursorSize, visible: cursorVisible !== 0 },
    });
});

// The key codes the page holds, up to capacity of them, at once; 0 when there are none.
EM_JS(size_t, pageTakeKeys, (uint8_t* codes, size_t capacity), {
    const taken = Module.dotgoldPage.takeKeys(capacity);
    HEAPU8.set(taken, codes);
    return taken.length;
});

// Suspends the program (Asyncify) until the page has key codes, then takes up to capacity of
// them; the page runs meanwhile.
EM_ASYNC_JS(size_t, pageWaitForKeys, (uint8_t* codes, size_t capacity), {
    const taken = await Module.dotgoldPage.waitForKeys(capacity);
    HEAPU8.set(taken, codes);
    return taken.length;
});

// clang-format on

class PageWindow final : public console_host::ConsoleWindow {
public:
    void present(console_host::ScreenBuffer& b) override {
        console_host::Rect w = b.window();
        console_host::Position c = b.cursor();
        pageShow(b.row(0), b.width(), w.left, w.top, w.right - w.left + 1, w.bottom - w.top + 1,
                 c.x - w.left, c.y - w.top, (int)b.cursorSize(), b.cursorVisible() ? 1 : 0);
    }
    void takeKeys(console_host::KeyQueue& keys, bool wait) override {
        uint8_t codes[console_host::KeyQueue::capacity];
        size_t room = console_host::KeyQueue::capacity - keys.size();
        if (room == 0) return;
        size_t count = wait ? pageWaitForKeys(codes, room) : pageTakeKeys(codes, room);
        for (size_t i = 0; i < count; ++i) keys.push(codes[i]);
    }
    // A page has no signals, and its console window keeps its size.
    void serviceEvents() override {}
    // The page shows the last frame for as long as it is open.
    void end() override {}
};

// In place before the program's first line runs. The page's console window is 80 x 25, the
// smallest buffer.
struct StartBeforeMain {
    StartBeforeMain() {
        console_host::startConsole(page);
        setvbuf(stdout, nullptr, _IONBF, 0);
    }
    PageWindow page;
} startBeforeMain;

}  // namespace

// Printed text, as the page's device for standard output hands it over: this C library's
// stdout cannot be replaced by a stream of ours, so its file descriptor's device (set up by
// page.js) passes every byte here, and stdout is unbuffered so that each printf arrives before
// it returns, in order with the console calls.
extern "C" EMSCRIPTEN_KEEPALIVE void dotgold_printed(int byte) {
    char c = (char)byte;
    console_host::writeText(&c, 1);
}
