/*
 * Answers the Windows console calls of the console layer from the shared recording, appending each
 * call's text form first. A cursor move succeeds only on the recorded screen, screen info depends
 * on infoAvailable, and rectangle reads and writes copy through copyRegion between the caller's
 * buffer and recording.cells. reset must run before any rectangle call, since cells starts empty
 * and cell() indexes it unchecked.
 */
#include "recording_console_api.h"

#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>

RecordingConsole recording;

namespace {

char outputToken;
// The address of a file-local char, so it differs from INVALID_HANDLE_VALUE and from every other
// object's address.
HANDLE const output = &outputToken;

// Any handle other than the one GetStdHandle hands out is written as "?", so a call made on a
// wrong handle shows in the record.
std::string handleName(HANDLE h) { return h == output ? "out" : "?"; }

std::string coord(COORD c) { return "{" + std::to_string(c.X) + ", " + std::to_string(c.Y) + "}"; }

std::string rect(const SMALL_RECT& r) {
    return "{" + std::to_string(r.Left) + ", " + std::to_string(r.Top) + ", " +
           std::to_string(r.Right) + ", " + std::to_string(r.Bottom) + "}";
}

// Printable ASCII is quoted; anything else is written as its unsigned value, so byte 0xB2 becomes
// "178" rather than a negative number.
std::string character(CHAR c) {
    if (c >= 32 && c < 127) return std::string("'") + c + "'";
    return std::to_string((unsigned char)c);
}

void record(const std::string& call) { recording.calls.push_back(call); }

// Copies between the stand-in's screen and a caller's buffer the way the console does: only
// cells that lie on the screen and in the buffer.
template <typename Copy>
bool copyRegion(COORD size, COORD origin, SMALL_RECT* region, Copy copy) {
    // An inverted rectangle fails the call with nothing copied.
    if (region->Right < region->Left || region->Bottom < region->Top) return false;
    for (int i = 0; region->Top + i <= region->Bottom; ++i) {
        for (int j = 0; region->Left + j <= region->Right; ++j) {
            int x = region->Left + j, y = region->Top + i;
            int bx = origin.X + j, by = origin.Y + i;
            // On an 80-wide screen, region {78, 0, 81, 0} with origin {0, 0} and size {4, 1}
            // copies screen columns 78 and 79 to elements 0 and 1 and skips 80 and 81.
            if (x < 0 || y < 0 || x >= recording.width || y >= recording.height) continue;
            if (bx >= size.X || by >= size.Y) continue;
            // The caller's buffer is row-major, size.X elements to a row.
            copy(recording.cell(x, y), (size_t)by * size.X + bx);
        }
    }
    return true;
}

}  // namespace

void RecordingConsole::reset(int screenWidth, int screenHeight) {
    calls.clear();
    // Both flags go back to true, so a test that turned one off gets it back here.
    infoAvailable = true;
    readsDeliver = true;
    width = screenWidth;
    height = screenHeight;
    CHAR_INFO blank;
    blank.Char.UnicodeChar = 0;
    blank.Char.AsciiChar = ' ';
    blank.Attributes = 7;
    cells.assign((size_t)width * height, blank);
    // Zeroing info puts the cursor on {0, 0}; only dwSize is filled in again.
    info = {};
    info.dwSize.X = (SHORT)width;
    info.dwSize.Y = (SHORT)height;
}

// Each console call consumes the flag, so two calls after one GetStdHandle fail the second;
// lstrcpyA entries neither need nor consume it.
std::vector<std::string> RecordingConsole::consoleCalls() const {
    std::vector<std::string> result;
    bool handleAsked = false;
    for (const std::string& call : calls) {
        if (call == "GetStdHandle(STD_OUTPUT_HANDLE)") {
            handleAsked = true;
            continue;
        }
        // rfind at position 0 tests for the prefix only.
        if (call.rfind("lstrcpyA", 0) != 0) {
            EXPECT_TRUE(handleAsked) << call << " without a fresh GetStdHandle before it";
            handleAsked = false;
        }
        result.push_back(call);
    }
    return result;
}

extern "C" {

HANDLE GetStdHandle(DWORD which) {
    record(which == STD_OUTPUT_HANDLE ? "GetStdHandle(STD_OUTPUT_HANDLE)"
                                      : "GetStdHandle(" + std::to_string(which) + ")");
    return which == STD_OUTPUT_HANDLE ? output : INVALID_HANDLE_VALUE;
}

BOOL SetConsoleCursorPosition(HANDLE h, COORD c) {
    record("SetConsoleCursorPosition(" + handleName(h) + ", " + coord(c) + ")");
    // Checked against width and height, not info.dwSize; a failed move leaves the cursor where it
    // was.
    if (c.X < 0 || c.Y < 0 || c.X >= recording.width || c.Y >= recording.height) return FALSE;
    recording.info.dwCursorPosition = c;
    return TRUE;
}

BOOL SetConsoleTextAttribute(HANDLE h, WORD a) {
    record("SetConsoleTextAttribute(" + handleName(h) + ", " + std::to_string(a) + ")");
    // Only recorded: info.wAttributes keeps whatever the test put there.
    return TRUE;
}

BOOL FillConsoleOutputAttribute(HANDLE h, WORD a, DWORD n, COORD c, LPDWORD written) {
    record("FillConsoleOutputAttribute(" + handleName(h) + ", " + std::to_string(a) + ", " +
           std::to_string(n) + ", " + coord(c) + ")");
    *written = n;
    return TRUE;
}

BOOL FillConsoleOutputCharacterA(HANDLE h, CHAR ch, DWORD n, COORD c, LPDWORD written) {
    record("FillConsoleOutputCharacterA(" + handleName(h) + ", " + character(ch) + ", " +
           std::to_string(n) + ", " + coord(c) + ")");
    *written = n;
    return TRUE;
}

BOOL GetConsoleScreenBufferInfo(HANDLE h, CONSOLE_SCREEN_BUFFER_INFO* info) {
    record("GetConsoleScreenBufferInfo(" + handleName(h) + ")");
    if (!recording.infoAvailable) return FALSE;
    *info = recording.info;
    return TRUE;
}

BOOL ReadConsoleOutputA(HANDLE h, CHAR_INFO* buffer, COORD size, COORD origin, SMALL_RECT* region) {
    record("ReadConsoleOutputA(" + handleName(h) + ", " + coord(size) + ", " + coord(origin) +
           ", " + rect(*region) + ")");
    // The call is still recorded, and the caller's buffer is left untouched.
    if (!recording.readsDeliver) return FALSE;
    return copyRegion(size, origin, region,
                      [&](CHAR_INFO& cell, size_t element) { buffer[element] = cell; });
}

BOOL WriteConsoleOutputA(HANDLE h, const CHAR_INFO* buffer, COORD size, COORD origin,
                         SMALL_RECT* region) {
    record("WriteConsoleOutputA(" + handleName(h) + ", " + coord(size) + ", " + coord(origin) +
           ", " + rect(*region) + ")");
    return copyRegion(size, origin, region,
                      [&](CHAR_INFO& cell, size_t element) { cell = buffer[element]; });
}

BOOL SetConsoleCursorInfo(HANDLE h, const CONSOLE_CURSOR_INFO* info) {
    record("SetConsoleCursorInfo(" + handleName(h) + ", {" + std::to_string(info->dwSize) + ", " +
           std::to_string(info->bVisible) + "})");
    return TRUE;
}

LPSTR lstrcpyA(LPSTR destination, LPCSTR source) {
    // Recorded by its source text, so a test can see which string was copied.
    record(std::string("lstrcpyA(text, \"") + source + "\")");
    return strcpy(destination, source);
}

}  // extern "C"
