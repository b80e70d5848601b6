// The game's web page played in headless Chromium by drive_page.mjs, and what the browser
// showed: screenshots of the console window read back pixel by pixel, the page's text of the
// screen, its keys, what the load fetched.
#ifndef DOTGOLD_TEST_PAGE_RUN_H
#define DOTGOLD_TEST_PAGE_RUN_H

#include <time.h>

#include <string>
#include <vector>

// The console's canvas in a screenshot of the window: its box in device pixels, the
// screenshot's size, and the part of the box the screenshot holds, a code per device pixel
// (0-15 a console colour, 16-31 a console colour inverted, 32 any other colour).
struct Capture {
    std::string name;
    int x = 0, y = 0, w = 0, h = 0;
    int imageW = 0, imageH = 0;
    std::vector<std::vector<unsigned char>> rows;
};

struct Fetched {
    std::string url;
    int status = 0;
    std::string encoding;   // the response's Content-Encoding, "none" without one
    long bytes = 0;         // on the wire
    std::string initiator;  // who asked for it: "parser" (the page itself), "script", "other"
};

// An on-screen key, in CSS pixels, and its device pixels as the screenshot shows them, a row
// of codes each: '0' the key's face colour, '1' its label's colour, '2' any other.
struct KeyBox {
    std::string name;
    double x = 0, y = 0, w = 0, h = 0;
    std::vector<std::string> pixels;
};

// The window made one size: the console in it, its keys, how wide the page is, whether it
// asks for the phone to be turned, the colours of the ring of pixels around the console.
struct Layout {
    Capture console;
    int viewportW = 0, viewportH = 0, scrollW = 0;
    bool turn = false;
    std::vector<long> edge;
    std::vector<KeyBox> keys;
};

struct PageStep {
    std::string name;
    std::vector<std::string> keys;  // as the browser names them ("ArrowDown"), tapped on touch
};

struct PageSession {
    std::string name;
    int width = 1280, height = 800;
    double dpr = 1;
    bool touch = false;
    bool lessMotion = true;  // the cursor then does not blink
    bool dark = false;       // the colour scheme the page is asked for
    std::vector<PageStep> steps;
    // Chords pressed at the first screen ({"Alt", "ArrowDown"}), none of them the game's.
    std::vector<std::vector<std::string>> chords;
    bool tapEscape = false;    // a short tap on the on-screen Esc before the last step
    bool offline = false;      // the steps played after one visit, with the server stopped
    bool installable = false;  // the browser's word on installing the page
    bool probePolicy = false;  // an inline script tried after the end
    bool newGame = false;
    std::vector<std::pair<int, int>> sizes;
    std::string holdKey;  // an on-screen key tapped, then held for holdMs
    int holdMs = 0;
    int blinks = 0;  // screenshots at times spread over the cursor's blink
};

struct Chord {
    std::string name;
    int codesGiven = -1, frames = -1;
};

struct SessionRun {
    std::string name;
    std::vector<Fetched> fetched;
    std::string policy;              // the page's Content-Security-Policy header
    std::vector<Capture> captures;   // one a step, then the new game's, then the blinks'
    std::vector<int> frames;         // the frames drawn by then, with each step's capture
    std::vector<std::string> texts;  // the page's text of the screen then
    std::string endStatus, endText;
    std::vector<Layout> layouts;
    int tapped = -1, held = -1, heldAfter = -1;  // frames drawn
    std::vector<double> repeats;  // ms from the held key's press to each of its codes, the first 0
    std::vector<Chord> chords;
    int escapeTapCodes = -1;     // key codes a short tap on Esc gave
    std::string escapeTapState;  // the line of state after it
    int keysAfterTheEnd = -1;    // pixels of the keys' face colour left after the end
    std::string installability;  // the browser's installability errors, "none"
    std::string probe;           // "refused N": the inline script, and the violations it made
};

struct PageRun {
    std::vector<SessionRun> sessions;
    std::vector<std::string> errors;  // the page's own errors, the driver's and the server's
    std::string failure;              // why the run could not be made at all
};

// Plays the sessions on the page in site at a frozen clock, each from a cold load. The
// browser, node and puppeteer-core are those found at configure time; a missing one is named
// in failure.
PageRun playPage(const std::string& site, time_t clock, const std::vector<PageSession>& sessions);

#endif
