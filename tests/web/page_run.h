// The game's web page played in headless Chromium by drive_page.mjs, and what it showed after
// each step, read back from xterm.js's buffer.
#ifndef DOTGOLD_TEST_PAGE_RUN_H
#define DOTGOLD_TEST_PAGE_RUN_H

#include <time.h>

#include <string>
#include <vector>

// One cell as a terminal shows it: its character and its colours as console colour numbers
// (0-15), -1 for the terminal's own default, -2 for a colour that is none of the sixteen.
struct ShownCell {
    unsigned codePoint;
    int fg;
    int bg;
};

struct ShownScreen {
    std::string name;
    int cols = 0;
    int rows = 0;
    std::vector<ShownCell> cells;  // row by row
    int cursorX = -1;
    int cursorY = -1;
    bool cursorVisible = false;
    const ShownCell& at(int x, int y) const { return cells[(size_t)y * cols + x]; }
};

// A screenshot of the console window, read back pixel by pixel.
struct PixelFigures {
    double blackShare = 0;      // of all its pixels, those exactly black
    int playerLit = 0;          // the player's cell: its pixels that are not black
    int playerCell = 0;         // and all of them
    int colourPixels[16] = {};  // pixels of each console colour exactly (console numbering)
    bool taken = false;
};

struct PageStep {
    std::string name;
    std::vector<std::string> keys;  // as the browser's keyboard names them ("ArrowDown")
    bool pixels = false;            // a screenshot of this step, read back
};

struct PageRun {
    std::vector<ShownScreen> screens;
    std::vector<int> frames;       // the frames written into xterm.js by the end of each step
    std::vector<long> frameBytes;  // and their bytes
    std::vector<bool> focused;
    bool refocused =
        false;  // after the first step: the keys taken away, and a click gave them back
    std::vector<PixelFigures> pixels;
    std::string endStatus;               // the exit status the page got
    std::string endText;                 // what the page said then
    std::vector<std::string> offOrigin;  // anything the page asked for elsewhere
    std::vector<std::string> errors;     // the page's own errors, and the driver's
    std::string failure;                 // why the run could not be made at all
};

// Plays steps on the page in site at a frozen clock. The browser, node and puppeteer-core are
// those found at configure time; a missing one is named in failure.
PageRun playPage(const std::string& site, time_t clock, const std::vector<PageStep>& steps);

#endif
