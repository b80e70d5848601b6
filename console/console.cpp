#include "console/console.h"

#include <string.h>
#include <windows.h>

namespace {

int __BACKGROUND = 0;
int __FOREGROUND = 7;

// The transfer buffer of the rectangle operations: 25 rows of 80 cells.
const int transferWidth = 80;
const int transferHeight = 25;
const int clearedCells = 2000;

// Arithmetic in unsigned so that any int gives its low 16 bits without overflow.
WORD attributeOf(int background, int foreground) {
    return (WORD)((unsigned)background * 16u + (unsigned)foreground);
}

SHORT cellOf(int position) { return (SHORT)(WORD)((unsigned)position - 1u); }

COORD coordOf(int x, int y) {
    COORD c = {cellOf(x), cellOf(y)};
    return c;
}

HANDLE out() { return GetStdHandle(STD_OUTPUT_HANDLE); }

// Width or height of an inclusive range, computed wide enough for any two ints; 0 if inverted.
long long extent(int first, int last) {
    long long n = (long long)last - (long long)first + 1;
    return n > 0 ? n : 0;
}

long long atMost(long long n, long long limit) { return n < limit ? n : limit; }

// The region the console is asked for: the rectangle, cut to what the transfer buffer holds.
SMALL_RECT regionOf(int left, int top, int right, int bottom) {
    SMALL_RECT region = {cellOf(left), cellOf(top), cellOf(right), cellOf(bottom)};
    if (extent(left, right) > transferWidth)
        region.Right = (SHORT)(region.Left + transferWidth - 1);
    if (extent(top, bottom) > transferHeight)
        region.Bottom = (SHORT)(region.Top + transferHeight - 1);
    return region;
}

}  // namespace

void gotoxy(int x, int y) { SetConsoleCursorPosition(out(), coordOf(x, y)); }

int wherex(void) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out(), &info)) return 1;
    return info.dwCursorPosition.X + 1;
}

int wherey(void) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out(), &info)) return 1;
    return info.dwCursorPosition.Y + 1;
}

void textcolor(int color) {
    __FOREGROUND = color;
    SetConsoleTextAttribute(out(), attributeOf(__BACKGROUND, __FOREGROUND));
}

void textbackground(int color) {
    __BACKGROUND = color;
    SetConsoleTextAttribute(out(), attributeOf(__BACKGROUND, __FOREGROUND));
}

void textattr(int attribute) { SetConsoleTextAttribute(out(), (WORD)(unsigned)attribute); }

void clrscr(void) {
    DWORD written;
    COORD home = {0, 0};
    FillConsoleOutputAttribute(out(), attributeOf(__BACKGROUND, __FOREGROUND), clearedCells, home,
                               &written);
    FillConsoleOutputCharacterA(out(), ' ', clearedCells, home, &written);
    gotoxy(1, 1);
}

void clreol(void) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out(), &info)) return;
    DWORD written;
    COORD cursor = info.dwCursorPosition;
    FillConsoleOutputCharacterA(out(), ' ', (DWORD)(info.dwSize.X - cursor.X), cursor, &written);
    gotoxy(cursor.X + 1, cursor.Y + 1);
}

void delline(void) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!GetConsoleScreenBufferInfo(out(), &info)) return;
    DWORD written;
    COORD cursor = info.dwCursorPosition;
    // From the cursor to the end of the buffer; the console stops a fill at the buffer's end.
    DWORD cells = (DWORD)info.dwSize.X * (DWORD)info.dwSize.Y;
    DWORD before = (DWORD)cursor.Y * (DWORD)info.dwSize.X + (DWORD)cursor.X;
    FillConsoleOutputCharacterA(out(), ' ', before < cells ? cells - before : 0, cursor, &written);
    gotoxy(cursor.X + 1, cursor.Y + 1);
}

int _conio_gettext(int left, int top, int right, int bottom, char* text) {
    // Cleared first, so that cells the console does not deliver come out as zero bytes.
    CHAR_INFO buffer[transferWidth * transferHeight];
    memset(buffer, 0, sizeof buffer);
    COORD size = {transferWidth, transferHeight};
    COORD origin = {0, 0};
    SMALL_RECT region = regionOf(left, top, right, bottom);
    ReadConsoleOutputA(out(), buffer, size, origin, &region);
    lstrcpyA(text, "");

    long long width = atMost(extent(left, right), transferWidth);
    long long height = atMost(extent(top, bottom), transferHeight);
    long long k = 0;
    for (long long i = 0; i < height; ++i)
        for (long long j = 0; j < width; ++j)
            text[k++] = buffer[i * transferWidth + j].Char.AsciiChar;
    text[k] = 0;
    return 1;
}

void puttext(int left, int top, int right, int bottom, const char* text) {
    CHAR_INFO buffer[transferWidth * transferHeight];
    memset(buffer, 0, sizeof buffer);
    SMALL_RECT region = regionOf(left, top, right, bottom);

    // The text flows through the whole rectangle as the caller laid it out; only the cells
    // that the transfer buffer holds are kept.
    long long width = extent(left, right);
    long long height = atMost(extent(top, bottom), transferHeight);
    long long k = 0;
    for (long long i = 0; i < height; ++i) {
        for (long long j = 0; j < width; ++j) {
            if (text[k] == 0) break;
            if (j < transferWidth) {
                buffer[i * transferWidth + j].Char.AsciiChar = text[k];
                buffer[i * transferWidth + j].Attributes = 7;
            }
            ++k;
        }
    }
    COORD size = {transferWidth, transferHeight};
    COORD origin = {0, 0};
    WriteConsoleOutputA(out(), buffer, size, origin, &region);
}

void _setcursortype(int size) {
    CONSOLE_CURSOR_INFO info;
    info.dwSize = (DWORD)size;
    info.bVisible = TRUE;
    SetConsoleCursorInfo(out(), &info);
}
