// The part of the Windows console API that this program uses, declared for the console host of
// our own (console_host/). Types keep their Windows widths so that code written for Windows
// compiles unchanged.
#ifndef DOTGOLD_CONSOLE_HOST_WINDOWS_H
#define DOTGOLD_CONSOLE_HOST_WINDOWS_H

#include <stdint.h>

// Nonzero means true, so callers should test for nonzero rather than compare with TRUE.
typedef int BOOL;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int16_t SHORT;
typedef char CHAR;
typedef uint16_t WCHAR;
// The console host's handles are addresses of its own private bytes, which are compared and never
// followed.
typedef void* HANDLE;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef DWORD* LPDWORD;

#define TRUE 1
#define FALSE 0

// -10, -11 and -12 cast to DWORD become large unsigned values, which GetStdHandle switches on; any
// other value gives INVALID_HANDLE_VALUE.
#define STD_INPUT_HANDLE ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define STD_ERROR_HANDLE ((DWORD)-12)
// This is an address with all bits set, distinct from the token addresses GetStdHandle otherwise
// returns.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

typedef struct _COORD {
    SHORT X;
    SHORT Y;
} COORD;

// Corners are inclusive: Left 0 to Right 79 is 80 cells wide, and Right below Left marks an
// inverted region.
typedef struct _SMALL_RECT {
    SHORT Left;
    SHORT Top;
    SHORT Right;
    SHORT Bottom;
} SMALL_RECT;

// The union shares storage, so ReadConsoleOutputA zeroes UnicodeChar before setting AsciiChar to
// leave the other byte clear.
typedef struct _CHAR_INFO {
    union {
        WCHAR UnicodeChar;
        CHAR AsciiChar;
    } Char;
    WORD Attributes;
} CHAR_INFO;

// dwSize is clamped to 32767 because a SHORT cannot hold more; srWindow is inclusive.
typedef struct _CONSOLE_SCREEN_BUFFER_INFO {
    COORD dwSize;
    COORD dwCursorPosition;
    WORD wAttributes;
    SMALL_RECT srWindow;
    COORD dwMaximumWindowSize;
} CONSOLE_SCREEN_BUFFER_INFO;

// dwSize is a percentage of the cell; the screen buffer refuses anything outside 1 to 100.
typedef struct _CONSOLE_CURSOR_INFO {
    DWORD dwSize;
    BOOL bVisible;
} CONSOLE_CURSOR_INFO;

#ifdef __cplusplus
extern "C" {
#endif

HANDLE GetStdHandle(DWORD nStdHandle);
BOOL SetConsoleCursorPosition(HANDLE hConsoleOutput, COORD dwCursorPosition);
BOOL SetConsoleTextAttribute(HANDLE hConsoleOutput, WORD wAttributes);
BOOL FillConsoleOutputAttribute(HANDLE hConsoleOutput, WORD wAttribute, DWORD nLength,
                                COORD dwWriteCoord, LPDWORD lpNumberOfAttrsWritten);
BOOL FillConsoleOutputCharacterA(HANDLE hConsoleOutput, CHAR cCharacter, DWORD nLength,
                                 COORD dwWriteCoord, LPDWORD lpNumberOfCharsWritten);
BOOL GetConsoleScreenBufferInfo(HANDLE hConsoleOutput,
                                CONSOLE_SCREEN_BUFFER_INFO* lpConsoleScreenBufferInfo);
BOOL ReadConsoleOutputA(HANDLE hConsoleOutput, CHAR_INFO* lpBuffer, COORD dwBufferSize,
                        COORD dwBufferCoord, SMALL_RECT* lpReadRegion);
BOOL WriteConsoleOutputA(HANDLE hConsoleOutput, const CHAR_INFO* lpBuffer, COORD dwBufferSize,
                         COORD dwBufferCoord, SMALL_RECT* lpWriteRegion);
BOOL SetConsoleCursorInfo(HANDLE hConsoleOutput, const CONSOLE_CURSOR_INFO* lpConsoleCursorInfo);
// A null argument gives NULL and nothing is copied.
LPSTR lstrcpyA(LPSTR lpString1, LPCSTR lpString2);

#ifdef __cplusplus
}
#endif

#endif
