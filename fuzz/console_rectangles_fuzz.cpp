// The console layer's rectangle operations with any corners, on a screen buffer of any size:
// they never read or write outside their transfer buffer or the caller's text, given a text
// as large as the operation says it needs.
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "console/console.h"
#include "fuzz_input.h"
#include "windows_api/memory_console.h"

namespace {

long long extent(int first, int last) {
    long long n = (long long)last - first + 1;
    return n > 0 ? n : 0;
}

long long atMost(long long n, long long limit) { return n < limit ? n : limit; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in = {data, size};
    console_host::freshConsole(in.byte() + 1, in.byte() + 1);
    for (int calls = 0; in.size > 0 && calls < 16; ++calls) {
        // Corners anywhere, but mostly near the screen so that real copies happen.
        int corner[4];
        for (int& c : corner) c = (in.byte() & 1) ? in.s32() : (int)(in.byte() % 100) - 10;
        int left = corner[0], top = corner[1], right = corner[2], bottom = corner[3];
        if (in.byte() & 1) {
            // Exactly the room the text needs: the cut rectangle and its terminating zero.
            size_t room =
                (size_t)(atMost(extent(left, right), 80) * atMost(extent(top, bottom), 25)) + 1;
            std::vector<char> text(room);
            if (_conio_gettext(left, top, right, bottom, text.data()) != 1) abort();
        } else {
            // A zero-terminated text of any length up to a whole transfer buffer.
            size_t length = in.u16() % 2100;
            std::vector<char> text(length + 1);
            for (size_t i = 0; i < length; ++i) text[i] = (char)(in.byte() | 1);
            text[length] = 0;
            puttext(left, top, right, bottom, text.data());
        }
        gotoxy(in.s32(), in.s32());
        textcolor(in.s32());
        textbackground(in.s32());
        if (in.byte() & 1) clreol();
        if (in.byte() & 1) delline();
        if (in.byte() & 1) clrscr();
        if (wherex() < 1 || wherey() < 1) abort();
    }
    return 0;
}
