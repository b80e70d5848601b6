// A stand-in for the Windows console API that writes down every call the console layer makes,
// with its arguments, and keeps a small screen of its own so that rectangle writes and reads
// can be looked at.
#ifndef DOTGOLD_TEST_RECORDING_CONSOLE_API_H
#define DOTGOLD_TEST_RECORDING_CONSOLE_API_H

#include <windows.h>

#include <string>
#include <vector>

struct RecordingConsole {
    // Every call, in order, e.g. "SetConsoleCursorPosition(out, {4, 9})". GetStdHandle is
    // written as "GetStdHandle(STD_OUTPUT_HANDLE)".
    std::vector<std::string> calls;
    // What GetConsoleScreenBufferInfo answers and fills in.
    bool infoAvailable = true;
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    // Whether rectangle reads deliver anything at all.
    bool readsDeliver = true;
    // The stand-in's screen, width x height cells, for the rectangle calls.
    int width = 80;
    int height = 25;
    std::vector<CHAR_INFO> cells;

    // Forgets the calls and makes a blank screen of the given size with the cursor on {0, 0}.
    void reset(int screenWidth = 80, int screenHeight = 25);
    CHAR_INFO& cell(int x, int y) { return cells[(size_t)y * width + x]; }
    // The calls other than GetStdHandle; fails the test when a console call was not preceded
    // by its own GetStdHandle(STD_OUTPUT_HANDLE).
    std::vector<std::string> consoleCalls() const;
};

extern RecordingConsole recording;

#endif
