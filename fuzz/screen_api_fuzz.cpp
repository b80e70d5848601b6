// Any sequence of console calls with any arguments on a screen buffer of any size: no call
// reads or writes outside the buffer or the caller's arrays, and the buffer keeps its shape.
#include <stdlib.h>
#include <windows.h>

#include <vector>

#include "fuzz_input.h"
#include "windows_api/memory_console.h"
#include "windows_api/process_console.h"

namespace {

COORD coordOf(FuzzInput& in) {
    COORD c;
    c.X = in.s16();
    c.Y = in.s16();
    return c;
}

SMALL_RECT rectOf(FuzzInput& in) {
    SMALL_RECT r;
    r.Left = in.s16();
    r.Top = in.s16();
    r.Right = in.s16();
    r.Bottom = in.s16();
    return r;
}

// A caller's cell array of the size it claims, within what an input can sensibly ask for.
std::vector<CHAR_INFO> cellsFor(COORD size) {
    size_t w = size.X > 0 ? (size_t)size.X % 300 : 0;
    size_t h = size.Y > 0 ? (size_t)size.Y % 300 : 0;
    return std::vector<CHAR_INFO>(w * h);
}

COORD claimed(COORD size) {
    COORD c;
    c.X = (SHORT)(size.X > 0 ? size.X % 300 : size.X);
    c.Y = (SHORT)(size.Y > 0 ? size.Y % 300 : size.Y);
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in = {data, size};
    int width = in.byte() + 1 + 79 * (in.byte() & 1);
    int height = in.byte() % 64 + 1;
    console_host::ScreenBuffer& b = console_host::freshConsole(width, height);
    const int w = b.width(), h = b.height();

    for (int calls = 0; in.size > 0 && calls < 64; ++calls) {
        HANDLE out = GetStdHandle(in.byte() & 1 ? STD_OUTPUT_HANDLE : (DWORD)in.u32());
        DWORD written = 0;
        switch (in.byte() % 10) {
        case 0: SetConsoleCursorPosition(out, coordOf(in)); break;
        case 1: SetConsoleTextAttribute(out, in.u16()); break;
        case 2: {
            WORD attribute = in.u16();
            DWORD count = in.u32();
            FillConsoleOutputAttribute(out, attribute, count, coordOf(in), &written);
            break;
        }
        case 3: {
            CHAR ch = (CHAR)in.byte();
            DWORD count = in.u32();
            FillConsoleOutputCharacterA(out, ch, count, coordOf(in), &written);
            break;
        }
        case 4: {
            CONSOLE_SCREEN_BUFFER_INFO info;
            if (GetConsoleScreenBufferInfo(out, &info) &&
                (info.dwSize.X != w || info.dwSize.Y != h || info.dwCursorPosition.X < 0 ||
                 info.dwCursorPosition.X >= w || info.dwCursorPosition.Y < 0 ||
                 info.dwCursorPosition.Y >= h))
                abort();
            break;
        }
        case 5:
        case 6: {
            COORD size = claimed(coordOf(in));
            COORD origin = coordOf(in);
            SMALL_RECT region = rectOf(in);
            std::vector<CHAR_INFO> cells = cellsFor(size);
            bool reading = in.byte() & 1;
            BOOL ok = reading ? ReadConsoleOutputA(out, cells.data(), size, origin, &region)
                              : WriteConsoleOutputA(out, cells.data(), size, origin, &region);
            // What the console says it copied lies inside the buffer; a write may also succeed
            // with a region wholly outside it, having had nothing to write.
            bool inside = region.Left >= 0 && region.Top >= 0 && region.Right < w &&
                          region.Bottom < h && region.Left <= region.Right &&
                          region.Top <= region.Bottom;
            bool whollyOutside =
                region.Right < 0 || region.Bottom < 0 || region.Left >= w || region.Top >= h;
            if (ok && !inside && (reading || !whollyOutside)) abort();
            break;
        }
        case 7: {
            CONSOLE_CURSOR_INFO info;
            info.dwSize = in.u32();
            info.bVisible = in.byte() & 1;
            SetConsoleCursorInfo(out, &info);
            break;
        }
        case 8: {
            char text[32];
            size_t n = in.byte() % sizeof text;
            for (size_t i = 0; i < n; ++i) text[i] = (char)in.byte();
            console_host::writeText(text, n);
            break;
        }
        case 9: console_host::clearScreen(); break;
        }
        if (written > (DWORD)(w * h)) abort();
        if (b.width() != w || b.height() != h || !b.contains(b.cursor().x, b.cursor().y)) abort();
    }
    return 0;
}
