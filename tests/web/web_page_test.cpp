// The game in its web page, played in headless Chromium with the browser's own keyboard input,
// against the native game in a pseudo-terminal on the same keys and the same frozen clock: after
// every step, xterm.js's buffer and libvterm's screen must hold the same characters in the same
// colours, with the cursor in the same place. A screenshot of the page is read back by pixels.
//
// The page's C library draws the field from another generator than this machine's
// (browser_field.h): the native game runs with that generator preloaded, so both lay out the
// same field, and its first screen is checked to be that field.
#include <gtest/gtest.h>

#include <sstream>

#include "browser_field.h"
#include "frozen_clock.h"
#include "game_launch.h"
#include "game_screens.h"
#include "page_run.h"
#include "pty_session.h"
#include "status_texts.h"
#include "terminal_keys.h"
#include "walks.h"

namespace {

const char* const webSite = DOTGOLD_WEB_SITE;
const char* const browserRandPreload = BROWSER_RAND_PRELOAD;

// A key as the native game's terminal sends it, and as the browser's keyboard names it.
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
    bool pixels = false;
};

// Dot 1 reached from the start, then the gold from dot 1, each in a few steps over no other
// item, and none of the four under the status texts or on the start cell.
bool dotThenGold(const Placements& f) {
    const Placements& p = f;
    if (!allApart(p)) return false;
    for (Cell c : {p.dots[0], p.dots[1], p.dots[2], p.gold})
        if (c == startCell || underStatusText(c)) return false;
    int toDot = walkLength(startCell, p.dots[0]), toGold = walkLength(p.dots[0], p.gold);
    return toDot >= 2 && toDot <= 8 && toGold >= 2 && toGold <= 8 &&
           walkIsClear(p, startCell, p.dots[0], {p.dots[0]}) &&
           walkIsClear(p, p.dots[0], p.gold, {p.dots[0], p.gold});
}

std::vector<Step> gameSteps(const Placements& f) {
    std::vector<Step> steps;
    steps.push_back(Step{"the first screen", {}, true});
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
    steps.back().pixels = true;
    steps.push_back(Step{"the clear after a key", {keyOf("x")}});
    steps.push_back(Step{"the listing after the gold", {keyOf(keys::enter)}});
    steps.push_back(Step{"Escape", {keyOf(keys::escape)}});
    return steps;
}

ShownScreen shownBy(const VtermScreen& s, const std::string& name) {
    ShownScreen out;
    out.name = name;
    out.cols = s.cols();
    out.rows = s.rows();
    for (int y = 0; y < s.rows(); ++y)
        for (int x = 0; x < s.cols(); ++x)
            out.cells.push_back(
                ShownCell{s.codePoint(x, y), s.foreground(x, y), s.background(x, y)});
    out.cursorX = s.cursorX();
    out.cursorY = s.cursorY();
    out.cursorVisible = s.cursorVisible();
    return out;
}

// "" when both show the same: every cell's character and background, the foreground of every
// cell that is not blank (a blank's foreground shows nowhere: terminals differ in what an
// erase leaves there), the cursor's place and whether it is shown.
std::string differences(const ShownScreen& native, const ShownScreen& page) {
    if (native.cols != page.cols || native.rows != page.rows)
        return "sizes differ: native " + std::to_string(native.cols) + "x" +
               std::to_string(native.rows) + ", page " + std::to_string(page.cols) + "x" +
               std::to_string(page.rows) + "\n";
    std::ostringstream d;
    int count = 0;
    for (int y = 0; y < native.rows; ++y)
        for (int x = 0; x < native.cols; ++x) {
            const ShownCell& a = native.at(x, y);
            const ShownCell& b = page.at(x, y);
            bool blank = a.codePoint == ' ' && b.codePoint == ' ';
            if (a.codePoint == b.codePoint && a.bg == b.bg && (blank || a.fg == b.fg)) continue;
            if (++count <= 12)
                d << "cell (" << x << "," << y << "): native U+" << std::hex << a.codePoint
                  << std::dec << " fg " << a.fg << " bg " << a.bg << ", page U+" << std::hex
                  << b.codePoint << std::dec << " fg " << b.fg << " bg " << b.bg << "\n";
        }
    if (count > 12) d << "... " << count << " cells differ in all\n";
    if (native.cursorX != page.cursorX || native.cursorY != page.cursorY)
        d << "cursor: native (" << native.cursorX << "," << native.cursorY << "), page ("
          << page.cursorX << "," << page.cursorY << ")\n";
    if (native.cursorVisible != page.cursorVisible)
        d << "cursor shown: native " << native.cursorVisible << ", page " << page.cursorVisible
          << "\n";
    return d.str();
}

std::string text(const ShownScreen& s) {
    std::string t;
    for (int y = 0; y < s.rows; ++y) {
        std::string row;
        for (int x = 0; x < s.cols; ++x) row += utf8(s.at(x, y).codePoint);
        t += row.substr(0, row.find_last_not_of(' ') + 1) + "\n";
    }
    return t;
}

// The native game with the page's generator, played step by step: the screen after each, and
// how many bytes it had written to the terminal by then.
std::vector<ShownScreen> playNative(time_t clock, const std::vector<Step>& steps,
                                    std::vector<long>* written, std::string* status) {
    Launch launch = gameLaunch(clock);
    for (std::string& v : launch.env)
        if (v.rfind("LD_PRELOAD=", 0) == 0)
            v = "LD_PRELOAD=" + std::string(browserRandPreload) + ":" + v.substr(11);
    PtySession run(launch);
    std::vector<ShownScreen> screens;
    EXPECT_TRUE(run.start()) << run.why();
    for (size_t i = 0; i < steps.size(); ++i) {
        std::string bytes;
        for (const Key& k : steps[i].keys) bytes += k.bytes;
        bool last = i + 1 == steps.size();
        if (!bytes.empty()) run.send(bytes);
        bool ok = last ? run.waitExit() : run.waitIdle();
        EXPECT_TRUE(ok) << steps[i].name << ": " << run.why();
        if (!ok) break;
        screens.push_back(shownBy(run.screen(), steps[i].name));
        written->push_back((long)run.transcript().size());
        if (i == 0) {
            EXPECT_EQ(firstScreen(browserPlacementsAt(clock)).differences(run.screen()), "")
                << "the native game with the page's generator lays out another field";
        }
    }
    *status = run.describeStatus();
    return screens;
}

TEST(WebPage, ShowsWhatTheNativeGameShowsOnTheSameKeysAndClock) {
    auto clock = findClock(dotThenGold, searchFrom, searchSpan, browserPlacementsAt);
    ASSERT_TRUE(clock) << "no clock value gives a short walk to dot 1 and the gold";
    const Placements field = browserPlacementsAt(*clock);
    const std::vector<Step> steps = gameSteps(field);

    std::string nativeStatus;
    std::vector<long> nativeBytes;
    std::vector<ShownScreen> native = playNative(*clock, steps, &nativeBytes, &nativeStatus);
    ASSERT_EQ(native.size(), steps.size());
    EXPECT_EQ(nativeStatus, "exit 0");

    std::vector<PageStep> pageSteps;
    for (const Step& s : steps) {
        PageStep p{s.name, {}, s.pixels};
        for (const Key& k : s.keys) p.keys.push_back(k.browserName);
        pageSteps.push_back(p);
    }
    PageRun page = playPage(webSite, *clock, pageSteps);
    ASSERT_EQ(page.failure, "");
    for (const std::string& e : page.errors) ADD_FAILURE() << "page: " << e;
    EXPECT_TRUE(page.offOrigin.empty()) << "the page fetched " << page.offOrigin.front();
    ASSERT_EQ(page.screens.size(), steps.size());

    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(differences(native[i], page.screens[i]), "") << steps[i].name << "\nnative:\n"
                                                               << text(native[i]) << "page:\n"
                                                               << text(page.screens[i]);
    }

    // The page has the keys from the start, and each key wait shows one frame, written into
    // the terminal in one write.
    ASSERT_EQ(page.frames.size(), steps.size());
    EXPECT_TRUE(page.focused[0]);
    EXPECT_TRUE(page.refocused) << "a click on the page did not give the keys back";
    EXPECT_EQ(page.frames[0], 1);
    for (size_t i = 1; i + 1 < steps.size(); ++i)
        EXPECT_EQ(page.frames[i] - page.frames[i - 1], 1) << steps[i].name;
    // Each of those frames is the renderer's bytes for a terminal of xterm.js's abilities
    // (UTF-8, sixteen colours, back-colour erase): as many as the native game sends an xterm.
    for (size_t i = 1; i + 1 < steps.size(); ++i)
        EXPECT_EQ(page.frameBytes[i] - page.frameBytes[i - 1], nativeBytes[i] - nativeBytes[i - 1])
            << steps[i].name;

    // Escape: the game ends with status 0, and the page says so and offers a new game.
    EXPECT_EQ(page.endStatus, "0");
    EXPECT_NE(page.endText.find("The game has ended (exit status 0)."), std::string::npos)
        << page.endText;
    EXPECT_NE(page.endText.find("New game"), std::string::npos) << page.endText;

    // As the browser shows them: the first screen mostly black, the face drawn in its cell (some
    // of its pixels lit, not all); the burst in all sixteen colours.
    const PixelFigures& first = page.pixels.front();
    ASSERT_TRUE(first.taken);
    EXPECT_GT(first.blackShare, 0.9);
    EXPECT_GT(first.playerCell, 0) << "no face in the buffer";
    EXPECT_GT(first.playerLit, first.playerCell / 10)
        << first.playerLit << " of " << first.playerCell;
    EXPECT_LT(first.playerLit, first.playerCell * 9 / 10);
    size_t burst = steps.size() - 4;
    ASSERT_TRUE(page.pixels[burst].taken) << steps[burst].name;
    for (int c = 0; c < 16; ++c)
        EXPECT_GE(page.pixels[burst].colourPixels[c], 20) << "console colour " << c;
}

}  // namespace
