// The game in its web page, played in headless Chromium, with the keyboard and with taps on a
// touch screen, against the native game in a pseudo-terminal on the same keys and the same
// frozen clock: after every step, each device pixel of the page's console window must be what
// the native game's screen (read back through libvterm) shows in the site's own font, cursor
// included. Then the page at every window size, what its load weighs, and its held keys.
//
// The page's C library draws the field from another generator than this machine's
// (Emscripten's rand, placements.h): the native game runs with that generator preloaded
// (browser_rand_preload.cpp), so both lay out the same field, and its first screen is checked to
// be that field.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <map>

#include "console_pixels.h"
#include "frozen_clock.h"
#include "game_launch.h"
#include "game_screens.h"
#include "page_run.h"
#include "placements.h"
#include "pty_session.h"
#include "renderer/cp437.h"
#include "status_texts.h"
#include "terminal_keys.h"
#include "walks.h"

namespace {

const char* const webSite = DOTGOLD_WEB_SITE;
const char* const browserRandPreload = BROWSER_RAND_PRELOAD;

// The game never sets the cursor's size: the console's own, a quarter of the cell, is the
// bottom 4 of its 16 rows of pixels.
const int cursorRows = 4;
// What each on-screen key's label shows, in code page 437 characters: the console's arrows.
const std::pair<const char*, std::string> keyLabels[] = {
    {"Escape", "Esc"},     {"Enter", "Enter"},    {"ArrowUp", "\x1e"},
    {"ArrowDown", "\x1f"}, {"ArrowLeft", "\x11"}, {"ArrowRight", "\x10"},
};

std::string labelOf(const std::string& key) {
    for (const auto& k : keyLabels)
        if (key == k.first) return k.second;
    ADD_FAILURE() << "no label for the key " << key;
    return "?";
}

// A key as the native game's terminal sends it, and as the browser names it.
struct Key {
    std::string bytes;
    std::string browserName;
};
const Key keyTable[] = {
    {keys::up, "ArrowUp"},
    {keys::down, "ArrowDown"},
    {keys::left, "ArrowLeft"},
    {keys::right, "ArrowRight"},
    {keys::enter, "Enter"},
    {keys::escape, "Escape"},
    {"x", "x"},
};

Key keyOf(const std::string& bytes) {
    for (const Key& k : keyTable)
        if (k.bytes == bytes) return k;
    ADD_FAILURE() << "no browser key for these bytes";
    return Key{bytes, ""};
}

struct Step {
    std::string name;
    std::vector<Key> keys;
};

// Dot 1 reached from the start, then the gold from dot 1, each in a few steps over no other
// item, and none of the four under the status texts or on the start cell.
bool dotThenGold(const Placements& p) {
    if (!allApart(p)) return false;
    for (Cell c : {p.dots[0], p.dots[1], p.dots[2], p.gold})
        if (c == startCell || underStatusText(c)) return false;
    int toDot = walkLength(startCell, p.dots[0]), toGold = walkLength(p.dots[0], p.gold);
    return toDot >= 2 && toDot <= 8 && toGold >= 2 && toGold <= 8 &&
           walkIsClear(p, startCell, p.dots[0], {p.dots[0]}) &&
           walkIsClear(p, p.dots[0], p.gold, {p.dots[0], p.gold});
}

// The whole game: the first screen, Enter's listing, a walk onto dot 1 and onto the gold, the
// key that ends the gold's prompt, the listing again, Escape.
std::vector<Step> gameSteps(const Placements& f, const std::string& keyAfterTheBurst) {
    std::vector<Step> steps;
    steps.push_back(Step{"the first screen", {}});
    steps.push_back(Step{"the listing", {keyOf(keys::enter)}});
    auto walk = [&](Cell from, Cell to, const std::string& what) {
        std::vector<std::string> path = walkKeys(from, to);
        for (size_t i = 0; i < path.size(); ++i)
            steps.push_back(
                Step{"towards " + what + ", key " + std::to_string(i + 1), {keyOf(path[i])}});
    };
    walk(startCell, f.dots[0], "dot 1");
    steps.back().name = "onto dot 1";
    walk(f.dots[0], f.gold, "the gold");
    steps.back().name = "onto the gold: the burst";
    steps.push_back(Step{"the clear after a key", {keyOf(keyAfterTheBurst)}});
    steps.push_back(Step{"the listing after the gold", {keyOf(keys::enter)}});
    steps.push_back(Step{"Escape", {keyOf(keys::escape)}});
    return steps;
}

// The native game's screen, as the console holds it.
ConsoleScreen consoleScreenOf(const VtermScreen& s, const std::string& name) {
    ConsoleScreen out;
    EXPECT_EQ(s.cols(), 80) << name;
    EXPECT_EQ(s.rows(), 25) << name;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            ConsoleScreen::Cell& c = out.cells[(size_t)y * 80 + x];
            c.ch = console_host::cp437FromUnicode(s.codePoint(x, y));
            c.fg = s.foreground(x, y);
            c.bg = s.background(x, y);
            EXPECT_GE(c.ch, 0) << name << ": U+" << std::hex << s.codePoint(x, y);
            // The console's colours are always sent as colours: never the terminal's own.
            if (c.bg < 0 || (c.fg < 0 && c.ch != ' '))
                ADD_FAILURE() << name << ": cell (" << x << "," << y << ") in a default colour";
        }
    out.cursorX = s.cursorX();
    out.cursorY = s.cursorY();
    out.cursorShown = s.cursorVisible();
    return out;
}

// The page's text of a screen: each row's runs of characters apart from the rest by two
// blanks or more, those with a letter or a digit in them, three blanks between them.
std::string textOf(const ConsoleFont& font, const ConsoleScreen& s) {
    std::string text;
    for (int y = 0; y < 25; ++y) {
        std::vector<std::string> runs(1);
        int blanks = 0;
        for (int x = 0; x < 80; ++x) {
            uint32_t cp = font.codePoints[s.at(x, y).ch];
            blanks = cp == ' ' ? blanks + 1 : 0;
            if (blanks == 2) runs.push_back("");
            if (cp != ' ' || blanks == 1) runs.back() += utf8(cp);
        }
        std::string line;
        for (std::string r : runs) {
            while (!r.empty() && r.back() == ' ') r.pop_back();
            while (!r.empty() && r.front() == ' ') r.erase(0, 1);
            bool word = false;
            for (char c : r) word = word || isalnum((unsigned char)c);
            if (word) line += (line.empty() ? "" : "   ") + r;
        }
        if (!line.empty()) text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

// The native game with the page's generator, played step by step: the screen after each.
std::vector<ConsoleScreen> playNative(time_t clock, const std::vector<Step>& steps,
                                      std::string* status, bool lastEndsTheGame = true) {
    Launch launch = gameLaunch(clock);
    for (std::string& v : launch.env)
        if (v.rfind("LD_PRELOAD=", 0) == 0)
            v = "LD_PRELOAD=" + std::string(browserRandPreload) + ":" + v.substr(11);
    PtySession run(launch);
    std::vector<ConsoleScreen> screens;
    EXPECT_TRUE(run.start()) << run.why();
    for (size_t i = 0; i < steps.size(); ++i) {
        std::string bytes;
        for (const Key& k : steps[i].keys) bytes += k.bytes;
        bool last = lastEndsTheGame && i + 1 == steps.size();
        if (!bytes.empty()) run.send(bytes);
        bool ok = last ? run.waitExit() : run.waitIdle();
        EXPECT_TRUE(ok) << steps[i].name << ": " << run.why();
        if (!ok) break;
        screens.push_back(consoleScreenOf(run.screen(), steps[i].name));
        if (i == 0) {
            EXPECT_EQ(
                firstScreen(placementsAt(clock, CLibrary::emscripten)).differences(run.screen()),
                "")
                << "the native game with the page's generator lays out another field";
        }
    }
    *status = run.describeStatus();
    return screens;
}

PageSession sessionOf(const std::string& name, const std::vector<Step>& steps) {
    PageSession s;
    s.name = name;
    for (const Step& step : steps) {
        PageStep p{step.name, {}};
        for (const Key& k : step.keys) p.keys.push_back(k.browserName);
        s.steps.push_back(p);
    }
    return s;
}

// The clock, the field, the font and the native game's first screen that every test here
// plays from; and the page played, its one session looked up by name.
class WebPage : public ::testing::Test {
protected:
    void SetUp() override {
        auto found = findClock(dotThenGold, searchFrom, searchSpan, CLibrary::emscripten);
        ASSERT_TRUE(found) << "no clock value gives a short walk to dot 1 and the gold";
        clock = *found;
        field = placementsAt(clock, CLibrary::emscripten);
        std::string why;
        ASSERT_TRUE(font.load(std::string(webSite) + "/font/cp437-8x16.font", &why)) << why;
    }

    const SessionRun* play(const std::vector<PageSession>& sessions) {
        run = playPage(webSite, clock, sessions);
        EXPECT_EQ(run.failure, "");
        for (const std::string& e : run.errors) ADD_FAILURE() << e;
        EXPECT_EQ(run.sessions.size(), sessions.size());
        return run.sessions.empty() ? nullptr : &run.sessions.front();
    }

    // A game played on the page, held against the same game played natively: every step's
    // screen pixel by pixel, its text, one frame a key wait, and the end.
    void expectTheNativeGame(const SessionRun& page, const std::vector<Step>& steps) {
        std::string nativeStatus;
        std::vector<ConsoleScreen> native = playNative(clock, steps, &nativeStatus);
        ASSERT_EQ(native.size(), steps.size());
        EXPECT_EQ(nativeStatus, "exit 0");
        ASSERT_GE(page.captures.size(), steps.size());
        ASSERT_GE(page.texts.size(), steps.size());
        for (size_t i = 0; i < steps.size(); ++i) {
            EXPECT_EQ(pixelDifferences(font, native[i], page.captures[i], cursorRows, true), "")
                << steps[i].name;
            EXPECT_EQ(page.texts[i], textOf(font, native[i])) << steps[i].name;
        }
        // Each key wait draws one frame.
        EXPECT_EQ(page.frames[0], 1);
        for (size_t i = 1; i + 1 < steps.size(); ++i)
            EXPECT_EQ(page.frames[i] - page.frames[i - 1], 1) << steps[i].name;
        // Escape: the game ends with status 0, and the page says so and offers a new game.
        EXPECT_EQ(page.endStatus, "0");
        EXPECT_NE(page.endText.find("The game is over."), std::string::npos) << page.endText;
        EXPECT_NE(page.endText.find("New game"), std::string::npos) << page.endText;
        firstNative = native[0];
    }

    time_t clock = 0;
    Placements field;
    ConsoleFont font;
    PageRun run;
    ConsoleScreen firstNative;
};

TEST_F(WebPage, KeyboardGameShowsWhatTheNativeGameShowsPixelByPixel) {
    std::vector<Step> steps = gameSteps(field, "x");
    PageSession s = sessionOf("keyboard", steps);
    // With Alt, Ctrl or Cmd a key stays the browser's: none of these reaches the game.
    s.chords = {{"Alt", "ArrowDown"},  {"Alt", "ArrowUp"}, {"Control", "ArrowDown"},
                {"Meta", "ArrowDown"}, {"Alt", "Enter"},   {"Alt", "x"},
                {"Control", "x"},      {"Alt", "Escape"}};
    s.installable = true;
    s.probePolicy = true;
    const SessionRun* page = play({s});
    ASSERT_TRUE(page);
    expectTheNativeGame(*page, steps);
    ASSERT_EQ(page->chords.size(), s.chords.size());
    for (const Chord& c : page->chords) {
        EXPECT_EQ(c.codesGiven, 0) << c.name << " reached the game";
        EXPECT_EQ(c.frames, 0) << c.name << " reached the game";
    }

    // The cold load, as a static host with gzip serves the site: every file from the page's
    // own origin, in its gzip form, at most 150 000 bytes on the wire in all. What the first
    // frame needs is named by the page itself, so that it is all asked for at once, one round
    // trip after the page, each file once.
    long total = 0;
    std::vector<std::string> firstFrame;
    for (const Fetched& f : page->fetched) {
        total += f.bytes;
        std::string name = f.url.substr(f.url.find('/', strlen("http://")) + 1);
        EXPECT_EQ(f.url.rfind("http://127.0.0.1:", 0), 0u) << f.url;
        EXPECT_EQ(f.status, 200) << f.url;
        EXPECT_EQ(f.encoding, "gzip") << f.url;
        printf("fetched %s: %ld bytes, asked for by the %s\n", f.url.c_str(), f.bytes,
               f.initiator.c_str());
        for (const char* needed :
             {"", "page.css", "page.js", "dotgold.js", "dotgold.wasm", "font/cp437-8x16.font"})
            if (name == needed) {
                firstFrame.push_back(name);
                if (!name.empty()) {
                    EXPECT_EQ(f.initiator, "parser") << f.url;
                }
            }
    }
    printf("a cold load: %ld bytes on the wire\n", total);
    EXPECT_LE(total, 150000);
    std::sort(firstFrame.begin(), firstFrame.end());
    const std::vector<std::string> needed = {
        "", "dotgold.js", "dotgold.wasm", "font/cp437-8x16.font", "page.css", "page.js"};
    EXPECT_EQ(firstFrame, needed);

    // Installable; under a policy that lets nothing inline or evaluated run, as its header and
    // its <meta> say (a violation while the game played is an error of the run), and that
    // refuses an inline script.
    EXPECT_EQ(page->installability, "none");
    EXPECT_EQ(page->policy,
              "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; "
              "img-src 'self'; object-src 'none'; base-uri 'none'; form-action 'none'; "
              "frame-ancestors 'none'");
    EXPECT_EQ(page->probe, "refused");
}

// A phone of 360 x 740 CSS pixels at two device pixels to each.
PageSession phoneSession(const std::string& name, const std::vector<Step>& steps) {
    PageSession s = sessionOf(name, steps);
    s.width = 360;
    s.height = 740;
    s.dpr = 2;
    s.touch = true;
    return s;
}

TEST_F(WebPage, TouchGameByTapsAloneShowsWhatTheNativeGameShows) {
    // The prompt after the gold taken by a tap on Enter, as any on-screen key would take it.
    std::vector<Step> steps = gameSteps(field, keys::enter);
    PageSession s = phoneSession("touch", steps);
    s.newGame = true;
    s.tapEscape = true;
    const SessionRun* page = play({s});
    ASSERT_TRUE(page);
    expectTheNativeGame(*page, steps);
    // A tap on Esc, as by a slip, gives nothing and says how to end the game; held, it ends it.
    EXPECT_EQ(page->escapeTapCodes, 0);
    EXPECT_NE(page->escapeTapState.find("Hold Esc"), std::string::npos) << page->escapeTapState;
    // After the end no key is shown.
    EXPECT_EQ(page->keysAfterTheEnd, 0);
    // "New game", tapped: the page again, from its first screen.
    ASSERT_EQ(page->captures.size(), steps.size() + 1);
    EXPECT_EQ(pixelDifferences(font, firstNative, page->captures.back(), cursorRows, true), "");
    EXPECT_EQ(page->frames.back(), 1);
}

// One visit, and the site is kept: with its server stopped, the page loaded again plays a whole
// game by taps.
TEST_F(WebPage, TouchGamePlaysOfflineAfterOneVisit) {
    std::vector<Step> steps = gameSteps(field, keys::enter);
    PageSession s = phoneSession("offline", steps);
    s.offline = true;
    const SessionRun* page = play({s});
    ASSERT_TRUE(page);
    expectTheNativeGame(*page, steps);
}

// The separation of two boxes: how far apart they are across or down, whichever is more.
double apartBy(const KeyBox& a, const KeyBox& b) {
    double across = std::max(b.x - (a.x + a.w), a.x - (b.x + b.w));
    double down = std::max(b.y - (a.y + a.h), a.y - (b.y + b.h));
    return std::max(across, down);
}

// The window at every size, with a mouse and on a touch screen of 1, 2 and 3 device pixels to a
// CSS pixel, light and dark, its size changed with the page loaded (as a window is resized or a
// phone turned): the whole console inside it, never sideways scrolled, every cell read back from
// the screenshot, with an edge on a dark page; on touch the six keys as well, each at least
// 44 x 44 CSS pixels, inside the window and off the console, each in its own colours with its
// label in the console's font inside it, Esc apart from the arrows. A phone held upright asks to
// be turned where turned its console is larger, and it is.
TEST_F(WebPage, ConsoleAndKeysFitEveryWindow) {
    const std::vector<std::pair<int, int>> sizes = {{360, 740},  {412, 915},  {768, 1024},
                                                    {1024, 768}, {1280, 800}, {1920, 1080}};
    const std::vector<std::pair<int, int>> phones = {
        {360, 740}, {740, 360}, {412, 915}, {915, 412}};
    std::vector<PageSession> sessions;
    sessions.reserve(8);  // the pointers session() gives stay good
    auto session = [&](const std::string& name, bool touch, double dpr, bool dark) {
        PageSession s;
        s.name = name;
        s.touch = touch;
        s.dpr = dpr;
        s.dark = dark;
        s.sizes = dpr == 1 ? sizes : phones;
        sessions.push_back(s);
        return &sessions.back();
    };
    session("mouse", false, 1, true);
    PageSession* touch = session("touch", true, 1, false);
    touch->holdKey = "ArrowUp";
    touch->holdMs = 1500;
    session("touch at 2x", true, 2, true);
    session("touch at 3x", true, 3, false)->sizes = {{360, 740}, {740, 360}};
    session("touch at 2.625x", true, 2.625, true)->sizes = {{360, 740}, {740, 360}};
    PageSession blink;
    blink.name = "blink";
    blink.lessMotion = false;
    blink.blinks = 12;
    sessions.push_back(blink);
    play(sessions);
    ASSERT_EQ(run.sessions.size(), sessions.size());
    std::string nativeStatus;
    std::vector<ConsoleScreen> native =
        playNative(clock, {Step{"the first screen", {}}}, &nativeStatus, false);
    ASSERT_EQ(native.size(), 1u);
    const ConsoleScreen first = native[0];

    for (size_t n = 0; n + 1 < sessions.size(); ++n) {
        const PageSession& asked = sessions[n];
        const SessionRun& page = run.sessions[n];
        ASSERT_EQ(page.layouts.size(), asked.sizes.size()) << page.name;
        std::map<std::pair<int, int>, double> consoleWidth;  // in CSS pixels, by window size
        for (size_t i = 0; i < asked.sizes.size(); ++i) {
            const Layout& l = page.layouts[i];
            const Capture& c = l.console;
            std::string at = page.name + " " + std::to_string(asked.sizes[i].first) + "x" +
                             std::to_string(asked.sizes[i].second);
            printf("%s: the console %d x %d device pixels at (%d, %d)%s\n", at.c_str(), c.w, c.h,
                   c.x, c.y, l.turn ? ", the phone asked to be turned" : "");
            consoleWidth[asked.sizes[i]] = c.w / asked.dpr;
            EXPECT_EQ(l.viewportW, asked.sizes[i].first) << at;
            EXPECT_LE(l.scrollW, l.viewportW) << at << ": the page scrolls sideways";
            EXPECT_TRUE(c.x >= 0 && c.y >= 0 && c.x + c.w <= c.imageW && c.y + c.h <= c.imageH)
                << at << ": the console is not inside the window";
            // Cells of 8 x 16 font pixels, to a device pixel.
            EXPECT_LE(abs(c.w * 400 - c.h * 640), 640) << at << ": " << c.w << " x " << c.h;
            // Whole multiples of the font's pixels where one fits a window (a phone's many
            // device pixels can make one too small a part of it: page.js).
            if (c.w >= 640 && asked.dpr == 1) {
                EXPECT_EQ(c.w % 640, 0) << at;
            }
            // Every cell, where the console is whole CSS pixels wide and high (otherwise the
            // browser may stretch it by a device pixel at its edge, as it likes).
            if (fmod(c.w / asked.dpr, 1) == 0 && fmod(c.h / asked.dpr, 1) == 0) {
                EXPECT_EQ(pixelDifferences(font, first, c, cursorRows, true), "") << at;
            }
            // On a dark page the black console has an edge: none of the pixels around it is
            // the page's colour or the console's.
            if (asked.dark) {
                EXPECT_FALSE(l.edge.empty()) << at;
                for (long colour : l.edge)
                    EXPECT_TRUE(colour != 0x202020 && colour != 0x000000)
                        << at << ": the console's edge shows " << std::hex << colour;
            }
            ASSERT_EQ(l.keys.size(), 6u) << at;
            const KeyBox* escape = nullptr;
            for (const KeyBox& k : l.keys) {
                if (!asked.touch) {
                    EXPECT_EQ(k.w * k.h, 0) << at << ": the key " << k.name << " is shown";
                    continue;
                }
                if (k.name == "Escape") escape = &k;
                EXPECT_GE(k.w, 44) << at << " " << k.name;
                EXPECT_GE(k.h, 44) << at << " " << k.name;
                EXPECT_TRUE(k.x >= 0 && k.y >= 0 && k.x + k.w <= l.viewportW &&
                            k.y + k.h <= l.viewportH)
                    << at << ": the key " << k.name << " is not inside the window";
                double cx = c.x / asked.dpr, cy = c.y / asked.dpr, cw = c.w / asked.dpr,
                       ch = c.h / asked.dpr;
                bool apart = k.x >= cx + cw || k.x + k.w <= cx || k.y >= cy + ch || k.y + k.h <= cy;
                EXPECT_TRUE(apart) << at << ": the key " << k.name << " is over the console";
                // At a whole number of device pixels a CSS pixel, each font pixel of a label is
                // a square of them; between, the browser draws some wider than others.
                bool whole = asked.dpr == (int)asked.dpr;
                EXPECT_EQ(keyDifferences(font, k, labelOf(k.name), asked.dpr, whole), "")
                    << at << ": the key " << k.name;
            }
            for (const KeyBox& k : l.keys) {
                if (escape && k.name.rfind("Arrow", 0) == 0) {
                    EXPECT_GE(apartBy(*escape, k), 20) << at << ": Esc is near " << k.name;
                }
            }
            if (asked.touch && asked.dpr != 1) {
                bool upright = asked.sizes[i].second > asked.sizes[i].first;
                EXPECT_EQ(l.turn, upright) << at;
            }
        }
        // Turned sideways, a phone's console is larger than upright.
        if (asked.touch && asked.dpr != 1) {
            for (auto upright : {std::make_pair(360, 740), std::make_pair(412, 915)}) {
                if (!consoleWidth.count(upright)) continue;
                double turned = consoleWidth[std::make_pair(upright.second, upright.first)];
                EXPECT_GT(turned, consoleWidth[upright])
                    << page.name << " " << upright.first << "x" << upright.second;
            }
        }
    }

    // A tap is one key, so one frame; an arrow held for 1.5 s repeats and stops when let go,
    // as a held key does on a Windows keyboard: first after 500 ms, then 30 times a second. The
    // times are the page's own, when it gave each code: a late timer on a loaded machine moves
    // them by some tens of milliseconds, not by a repeat's worth.
    const SessionRun& held = run.sessions[1];
    EXPECT_EQ(held.tapped, 1);
    EXPECT_GE(held.held, 3);
    EXPECT_EQ(held.heldAfter, 0);
    printf("an arrow held for 1.5 s: %d frames\n", held.held);
    ASSERT_GE(held.repeats.size(), 4u);
    EXPECT_GE(held.repeats[1], 495);
    EXPECT_LT(held.repeats[1], 900);
    std::vector<double> gaps;
    for (size_t i = 2; i < held.repeats.size(); ++i)
        gaps.push_back(held.repeats[i] - held.repeats[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    double median = gaps[gaps.size() / 2];
    printf("the first repeat after %.1f ms, then one every %.1f ms (the median)\n", held.repeats[1],
           median);
    EXPECT_GE(median, 1000.0 / 30 - 5);
    EXPECT_LE(median, 1000.0 / 30 + 30);

    // The cursor blinks where less motion is not asked for: some screenshots show it, some
    // not, and each shows the first screen either way.
    int shown = 0, hidden = 0;
    for (const Capture& c : run.sessions.back().captures) {
        if (pixelDifferences(font, first, c, cursorRows, true).empty()) {
            ++shown;
        } else if (pixelDifferences(font, first, c, cursorRows, false).empty()) {
            ++hidden;
        } else {
            ADD_FAILURE() << c.name << ": " << pixelDifferences(font, first, c, cursorRows, true);
        }
    }
    EXPECT_GT(shown, 0);
    EXPECT_GT(hidden, 0);
}

}  // namespace
