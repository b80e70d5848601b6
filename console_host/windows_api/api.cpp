// The Windows console functions, lstrcpyA and the runtime's key input, over the console host.
#include <conio.h>
#include <string.h>
#include <windows.h>

#include <algorithm>

#include "windows_api/process_console.h"

namespace {

// Handles are tokens: only the console's own is accepted by the console functions.
char consoleToken, inputToken, fileToken;
HANDLE const consoleHandle = &consoleToken;
HANDLE const inputHandle = &inputToken;
// Standard output redirected to a file or a pipe: a handle, but no console.
HANDLE const fileHandle = &fileToken;

console_host::ScreenBuffer* consoleOf(HANDLE handle) {
    return handle == consoleHandle ? console_host::screen() : nullptr;
}

console_host::Rect rectOf(const SMALL_RECT& r) {
    return console_host::Rect{r.Left, r.Top, r.Right, r.Bottom};
}

SMALL_RECT smallRectOf(const console_host::Rect& r) {
    SMALL_RECT s = {(SHORT)r.left, (SHORT)r.top, (SHORT)r.right, (SHORT)r.bottom};
    return s;
}

SHORT clampToShort(int n) { return (SHORT)std::min(n, 32767); }

// Which way a rectangle is copied: from the screen buffer into the caller's array, or back.
enum class Copy { read, write };

// Visits each cell of region that lies both in the buffer and in the caller's array of
// size cells, placed from origin on, with the array element it pairs with; region becomes the
// part that was visited, as the console reports it. As Windows does, a read reports the region
// cut to the array before anything else, even when it then fails: on a handle that is not the
// console, too. A write that cannot be made at all (its origin outside the array, its region
// inverted) leaves the region as the caller gave it; one whose region lies wholly outside the
// buffer has written all there was to write, and succeeds.
template <typename Visit>
BOOL copyRegion(HANDLE handle, COORD size, COORD origin, SMALL_RECT* region, Copy copy,
                Visit visit) {
    console_host::Rect asked = rectOf(*region);
    console_host::Rect cut = asked;
    bool originInArray = console_host::cutToArray(&cut, size.X, size.Y, origin.X, origin.Y);
    bool inverted = asked.right < asked.left || asked.bottom < asked.top;
    if (copy == Copy::write && (!originInArray || inverted)) return FALSE;
    *region = smallRectOf(cut);
    console_host::ScreenBuffer* b = consoleOf(handle);
    if (!originInArray || !b) return FALSE;
    console_host::Rect part;
    if (!b->clipRegion(cut, size.X, size.Y, origin.X, origin.Y, &part)) return copy == Copy::write;
    for (int y = part.top; y <= part.bottom; ++y)
        for (int x = part.left; x <= part.right; ++x)
            visit(*b, x, y,
                  (size_t)(origin.Y + (y - asked.top)) * size.X +
                      (size_t)(origin.X + (x - asked.left)));
    *region = smallRectOf(part);
    return TRUE;
}

}  // namespace

extern "C" {

HANDLE GetStdHandle(DWORD nStdHandle) {
    switch (nStdHandle) {
    case STD_OUTPUT_HANDLE: return console_host::screen() ? consoleHandle : fileHandle;
    case STD_INPUT_HANDLE: return inputHandle;
    case STD_ERROR_HANDLE: return fileHandle;
    default: return INVALID_HANDLE_VALUE;
    }
}

BOOL SetConsoleCursorPosition(HANDLE hConsoleOutput, COORD dwCursorPosition) {
    console_host::ScreenBuffer* b = consoleOf(hConsoleOutput);
    return b && b->setCursor(dwCursorPosition.X, dwCursorPosition.Y);
}

BOOL SetConsoleTextAttribute(HANDLE hConsoleOutput, WORD wAttributes) {
    console_host::ScreenBuffer* b = consoleOf(hConsoleOutput);
    if (!b) return FALSE;
    b->setAttribute(wAttributes);
    return TRUE;
}

BOOL FillConsoleOutputAttribute(HANDLE hConsoleOutput, WORD wAttribute, DWORD nLength,
                                COORD dwWriteCoord, LPDWORD lpNumberOfAttrsWritten) {
    console_host::ScreenBuffer* b = consoleOf(hConsoleOutput);
    uint32_t written = 0;
    BOOL ok = b && b->fillAttribute(wAttribute, nLength, dwWriteCoord.X, dwWriteCoord.Y, &written);
    if (lpNumberOfAttrsWritten) *lpNumberOfAttrsWritten = written;
    return ok;
}

BOOL FillConsoleOutputCharacterA(HANDLE hConsoleOutput, CHAR cCharacter, DWORD nLength,
                                 COORD dwWriteCoord, LPDWORD lpNumberOfCharsWritten) {
    console_host::ScreenBuffer* b = consoleOf(hConsoleOutput);
    uint32_t written = 0;
    BOOL ok = b && b->fillCharacter((uint8_t)cCharacter, nLength, dwWriteCoord.X, dwWriteCoord.Y,
                                    &written);
    if (lpNumberOfCharsWritten) *lpNumberOfCharsWritten = written;
    return ok;
}

BOOL GetConsoleScreenBufferInfo(HANDLE hConsoleOutput,
                                CONSOLE_SCREEN_BUFFER_INFO* lpConsoleScreenBufferInfo) {
    console_host::ScreenBuffer* b = consoleOf(hConsoleOutput);
    if (!b || !lpConsoleScreenBufferInfo) return FALSE;
    CONSOLE_SCREEN_BUFFER_INFO& info = *lpConsoleScreenBufferInfo;
    info.dwSize.X = clampToShort(b->width());
    info.dwSize.Y = clampToShort(b->height());
    info.dwCursorPosition.X = (SHORT)b->cursor().x;
    info.dwCursorPosition.Y = (SHORT)b->cursor().y;
    info.wAttributes = b->attribute();
    info.srWindow = smallRectOf(b->window());
    // The window is as large as the terminal allows already.
    info.dwMaximumWindowSize.X = (SHORT)(info.srWindow.Right - info.srWindow.Left + 1);
    info.dwMaximumWindowSize.Y = (SHORT)(info.srWindow.Bottom - info.srWindow.Top + 1);
    return TRUE;
}

BOOL ReadConsoleOutputA(HANDLE hConsoleOutput, CHAR_INFO* lpBuffer, COORD dwBufferSize,
                        COORD dwBufferCoord, SMALL_RECT* lpReadRegion) {
    if (!lpBuffer || !lpReadRegion) return FALSE;
    return copyRegion(hConsoleOutput, dwBufferSize, dwBufferCoord, lpReadRegion, Copy::read,
                      [&](const console_host::ScreenBuffer& b, int x, int y, size_t element) {
                          CHAR_INFO& out = lpBuffer[element];
                          out.Char.UnicodeChar = 0;
                          out.Char.AsciiChar = (CHAR)b.at(x, y).ch;
                          out.Attributes = b.at(x, y).attr;
                      });
}

BOOL WriteConsoleOutputA(HANDLE hConsoleOutput, const CHAR_INFO* lpBuffer, COORD dwBufferSize,
                         COORD dwBufferCoord, SMALL_RECT* lpWriteRegion) {
    if (!lpBuffer || !lpWriteRegion) return FALSE;
    return copyRegion(
        hConsoleOutput, dwBufferSize, dwBufferCoord, lpWriteRegion, Copy::write,
        [&](console_host::ScreenBuffer& b, int x, int y, size_t element) {
            const CHAR_INFO& in = lpBuffer[element];
            b.setCell(x, y, console_host::Cell{(uint8_t)in.Char.AsciiChar, 0, in.Attributes});
        });
}

BOOL SetConsoleCursorInfo(HANDLE hConsoleOutput, const CONSOLE_CURSOR_INFO* lpConsoleCursorInfo) {
    console_host::ScreenBuffer* b = consoleOf(hConsoleOutput);
    return b && lpConsoleCursorInfo &&
           b->setCursorInfo(lpConsoleCursorInfo->dwSize, lpConsoleCursorInfo->bVisible != 0);
}

LPSTR lstrcpyA(LPSTR lpString1, LPCSTR lpString2) {
    // Windows answers a bad pointer with NULL rather than a crash.
    if (!lpString1 || !lpString2) return nullptr;
    return strcpy(lpString1, lpString2);
}

int _getch(void) { return console_host::readKey(); }

int _kbhit(void) { return console_host::keyWaiting() ? 1 : 0; }

}  // extern "C"
