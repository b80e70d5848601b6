// A tiny Windows console program that does, in isolation, the few things the game relies on
// from the console and the runtime, so that what a console host makes of them can be seen
// without the game around them.
//
//   probe glyphs   prints code 1 (the player) and code 178 (the gold's shade) between markers,
//                  and the code pages the console and the system use
//   probe keys     reports the code of every key read with _getch, until 'q'
//   probe late     the same, after saying so and then waiting two seconds: keys typed in
//                  between come before the program's first read
//   probe clock    prints the runtime's time(), the clock the game seeds its field with
//   probe colours  prints a word in the console's start colours, light grey on black
//                  (attribute 7), and one in yellow on blue (attribute 0x1E)
#include <conio.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <windows.h>

int main(int argc, char* argv[]) {
    if (argc > 1 && strcmp(argv[1], "glyphs") == 0) {
        printf("[%c][%c]\n", 1, 178);
        // Which code page the console turns those bytes into characters with.
        printf("output code page %u, OEM %u, ANSI %u\n", GetConsoleOutputCP(), GetOEMCP(),
               GetACP());
        printf("glyphs done\n");
        // Held open so that the host has shown everything before the program goes away.
        _getch();
        return 0;
    }
    if (argc > 1 && strcmp(argv[1], "clock") == 0) {
        printf("time %lld\nclock done\n", (long long)time(NULL));
        _getch();
        return 0;
    }
    if (argc > 1 && strcmp(argv[1], "colours") == 0) {
        HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
        SetConsoleTextAttribute(out, 0x07);
        printf("grey ");
        SetConsoleTextAttribute(out, 0x1E);
        printf("yellow");
        SetConsoleTextAttribute(out, 0x07);
        printf("\ncolours done\n");
        _getch();
        return 0;
    }
    bool late = argc > 1 && strcmp(argv[1], "late") == 0;
    if (late) {
        printf("reading keys soon\n");
        fflush(stdout);
        Sleep(2000);
    }
    if (late || (argc > 1 && strcmp(argv[1], "keys") == 0)) {
        printf("keys ready\n");
        for (;;) {
            int code = _getch();
            printf("<%d>", code);
            if (code == 'q') break;
        }
        printf("\n");
        return 0;
    }
    printf("usage: probe glyphs|keys|late|clock|colours\n");
    return 2;
}
