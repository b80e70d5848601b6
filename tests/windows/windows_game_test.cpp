// The Windows build played under Wine: a short game through its first screen, the Enter listing,
// a walk onto the first dot and Escape; and the same keys on the native build and on the Windows
// build leaving the same screen.
#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "characters.h"
#include "frozen_clock.h"
#include "game_launch.h"
#include "pty_session.h"
#include "status_texts.h"
#include "terminal_keys.h"
#include "walks.h"
#include "windows_field.h"
#include "wine_test.h"

namespace {

const int cols = 80;
const int rows = 25;

// The game draws the player as code 1. Wine writes it to the terminal as the byte 1 itself (see
// the console tests), a fixed console shows it as the smiling face: either way, one of them
// each time a pass of the loop draws the player, just before it waits for a key.
int playerDraws(const std::string& output) {
    int n = 0;
    for (size_t i = 0; i < output.size(); ++i) {
        if (output[i] == '\x01') ++n;
        if (output.compare(i, 3, "\xe2\x98\xba") == 0) ++n;
    }
    return n;
}

// What the screen should read: blank but where text is put. Cells in `unseen` are not compared.
class ExpectedScreen {
public:
    ExpectedScreen() : text_(rows, std::string(cols, ' ')) {}
    // At a 1-based cell, as the game's gotoxy counts.
    void put(int x, int y, const std::string& text) {
        text_[y - 1].replace(x - 1, text.size(), text);
    }
    void unseen(Cell c) { unseen_.push_back(c); }

    std::string differences(const VtermScreen& s) const {
        std::ostringstream d;
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < cols; ++x) {
                if (isUnseen(x, y)) continue;
                uint32_t want = (unsigned char)text_[y][x];
                if (s.codePoint(x, y) != want)
                    d << "(" << x + 1 << "," << y + 1 << ") shows U+" << std::hex
                      << s.codePoint(x, y) << std::dec << ", expected '" << (char)want << "'\n";
            }
        }
        return d.str();
    }

private:
    bool isUnseen(int x, int y) const {
        for (Cell c : unseen_)
            if (c.x == x + 1 && c.y == y + 1) return true;
        return false;
    }
    std::vector<std::string> text_;
    std::vector<Cell> unseen_;
};

void putStatus(ExpectedScreen& e, int dots, int score) {
    for (const PlacedText& t : statusTexts(Progress{dots, false, score}))
        e.put(t.at.x, t.at.y, t.text);
}

void putListing(ExpectedScreen& e, const Placements& field) {
    for (const PlacedText& t : listing(field)) e.put(t.at.x, t.at.y, t.text);
}

// The number at the end of a listing row, or -1.
int listedNumber(const VtermScreen& s, int row) {
    std::string text = s.text(0, row - 1);
    size_t colon = text.find(": ");
    return colon == std::string::npos ? -1 : atoi(text.c_str() + colon + 2);
}

// Wine's terminal mode sends the console's start colours, light grey on black, as the
// terminal's own default colours (the native host sends them as colours, which a light theme
// cannot turn dark on white). Compared with the native build, such a cell has the console's.
int wineForeground(const VtermScreen& s, int x, int y) {
    int c = s.foreground(x, y);
    return c == VtermScreen::terminalDefault ? 7 : c;
}
int wineBackground(const VtermScreen& s, int x, int y) {
    int c = s.background(x, y);
    return c == VtermScreen::terminalDefault ? 0 : c;
}

// Wine holds a lone ESC until another byte comes, and takes ESC ESC as one Escape key (see the
// console tests); the native console host takes a lone ESC as Escape.
const std::string wineEscape = "\x1b\x1b";
const std::string nativeEscape = keys::escape;

// Types one key at a time, as a person would, each once the game has drawn the player for
// every key code typed so far (an arrow key is two codes, each read by a pass of its own). Were
// Wine ever to write the player again in a repaint of its own, a key would only be typed early,
// and wait in the console's input for the game to read it.
bool typeOnWine(WineProgram& game, const std::vector<std::string>& typed, int& draws) {
    for (const std::string& key : typed) {
        game.send(key);
        draws += key == keys::enter ? 1 : 2;
        if (!game.waitFor([&](const VtermScreen&) { return playerDraws(game.output()) >= draws; }))
            return false;
    }
    return true;
}

// Waits until Wine has started the game, the game has drawn its first screen and Wine passes
// keys straight to it.
bool waitForFirstKeyRead(WineProgram& game) {
    return game.waitFor([&](const VtermScreen&) { return playerDraws(game.output()) >= 1; },
                        wineStart) &&
           game.waitUntilReadingKeys();
}

// Waits until the screen reads as expected; false, with the differences left, at the deadline.
bool waitForScreen(WineProgram& game, const ExpectedScreen& expected, std::string& differences,
                   std::chrono::milliseconds deadline = wineAnswer) {
    bool same = game.waitFor([&](const VtermScreen& s) { return expected.differences(s).empty(); },
                             deadline);
    differences = expected.differences(game.screen());
    return same;
}

// A game's field is known only when its clock is frozen. Debian's 32-bit Wine reads the clock
// through glibc's calls for 64-bit times (__clock_gettime64, __gettimeofday64, __time64), which
// its 32-bit libfaketime does not replace; the tests' own frozen_time64 library does. For either
// build, a clock that does not freeze is a fault of the harness, and fails the test at once.
class WindowsGame : public WineTest {
protected:
    void SetUp() override {
        WineTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_EQ(clockCannotBeFrozen(GetParam()), "");
    }
};

TEST_P(WindowsGame, ShowsTheFieldListsTheDotsCollectsOneAndEndsOnEscape) {
    auto clock = findClock([](const Placements& f) { return shortWalkToDotOne(f); }, searchFrom,
                           searchSpan, CLibrary::msvcrt);
    ASSERT_TRUE(clock) << "no clock value gives a field for a short walk";
    const Placements field = placementsAt(*clock, CLibrary::msvcrt);
    SCOPED_TRACE("clock " + fakeTimeString(*clock) + ": " + describe(field));

    WineProgram game(GetParam(), GetParam().game, {}, *clock);
    ASSERT_TRUE(game.start()) << game.why();
    int draws = 1;
    ASSERT_TRUE(waitForFirstKeyRead(game)) << game.why();

    // The first screen: the field, the status texts over it, the player on its start cell. Each
    // item stands where the cursor was moved before it was printed: text and cursor moves reach
    // the console in the order the game makes them.
    ExpectedScreen first;
    for (Cell d : field.dots) first.put(d.x, d.y, "*");
    first.put(field.gold.x, field.gold.y, "=");
    putStatus(first, 0, 0);
    first.unseen(startCell);  // Wine does not show code 1
    std::string differences;
    EXPECT_TRUE(waitForScreen(game, first, differences)) << differences << game.why();
    EXPECT_EQ(game.screen().foreground(field.gold.x - 1, field.gold.y - 1), 14);
    EXPECT_EQ(wineForeground(game.screen(), field.dots[0].x - 1, field.dots[0].y - 1), 7);

    // Enter clears the screen and lists the dots; the next pass prints the status texts over it.
    ASSERT_TRUE(typeOnWine(game, {keys::enter}, draws)) << game.why();
    ExpectedScreen listing;
    putListing(listing, field);
    putStatus(listing, 0, 0);
    listing.unseen(startCell);
    EXPECT_TRUE(waitForScreen(game, listing, differences)) << differences << game.why();

    // Walk onto dot 1, where the listing says it is.
    const Cell dot{listedNumber(game.screen(), 4), listedNumber(game.screen(), 5)};
    ASSERT_TRUE(dot == field.dots[0]) << "listed (" << dot.x << "," << dot.y << ")\n" << game.why();
    ASSERT_TRUE(typeOnWine(game, walkKeys(startCell, dot), draws)) << game.why();
    ExpectedScreen collected;
    putListing(collected, field);
    putStatus(collected, 1, 100);
    collected.unseen(dot);  // the player, now standing there
    EXPECT_TRUE(waitForScreen(game, collected, differences)) << differences << game.why();

    game.send(wineEscape);
    ASSERT_TRUE(game.waitExit()) << game.why();
    EXPECT_EQ(game.describeStatus(), "exit 0");
}

TEST_P(WindowsGame, SameKeysLeaveTheSameScreenAsTheNativeBuild) {
    // The two builds draw from different generators: pick a clock for each that puts dot 1 on
    // the same cell, so that one key script walks onto it in both.
    auto nativeClock =
        findClock([](const Placements& f) { return shortWalkToDotOne(f); }, searchFrom, searchSpan);
    ASSERT_TRUE(nativeClock) << "no clock value gives the native build a field for a short walk";
    const Placements nativeField = placementsAt(*nativeClock);
    auto windowsClock = findClock(
        [&](const Placements& f) {
            return shortWalkToDotOne(f) && f.dots[0] == nativeField.dots[0];
        },
        searchFrom, searchSpan, CLibrary::msvcrt);
    ASSERT_TRUE(windowsClock) << "no clock value puts the Windows build's dot 1 on "
                              << describe(nativeField);
    const Placements windowsField = placementsAt(*windowsClock, CLibrary::msvcrt);
    SCOPED_TRACE("native: " + describe(nativeField) + "; Windows: " + describe(windowsField));

    std::vector<std::string> typed = {keys::enter};
    for (const std::string& k : walkKeys(startCell, nativeField.dots[0])) typed.push_back(k);

    PtySession native(gameLaunch(*nativeClock));
    ASSERT_TRUE(native.start() && native.waitIdle()) << native.why();
    for (const std::string& k : typed) {
        native.send(k);
        ASSERT_TRUE(native.waitIdle()) << native.why();
    }
    native.send(nativeEscape);
    ASSERT_TRUE(native.waitExit()) << native.why();

    WineProgram windows(GetParam(), GetParam().game, {}, *windowsClock);
    ASSERT_TRUE(windows.start()) << windows.why();
    int draws = 1;
    ASSERT_TRUE(waitForFirstKeyRead(windows)) << windows.why();
    ASSERT_TRUE(typeOnWine(windows, typed, draws)) << windows.why();
    ASSERT_TRUE(windows.waitFor([](const VtermScreen& s) {
        return s.text(49, 0, 10) == scoreText(100);
    })) << windows.why();
    windows.send(wineEscape);
    ASSERT_TRUE(windows.waitExit()) << windows.why();

    EXPECT_EQ(native.describeStatus(), "exit 0");
    EXPECT_EQ(windows.describeStatus(), "exit 0");

    // Cell for cell, text and colours, but for what the fields make differ: the listed positions
    // of dots 2 and 3 (rows 6 to 9 from column 13), each build's own; and the player's cell, where
    // Wine shows nothing for code 1.
    const VtermScreen& n = native.screen();
    const VtermScreen& w = windows.screen();
    const Cell player = nativeField.dots[0];
    std::ostringstream differences;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            bool listedPosition = y >= 5 && y <= 8 && x >= 12;
            if (listedPosition || (x == player.x - 1 && y == player.y - 1)) continue;
            if (n.codePoint(x, y) != w.codePoint(x, y) ||
                n.foreground(x, y) != wineForeground(w, x, y) ||
                n.background(x, y) != wineBackground(w, x, y))
                differences << "(" << x + 1 << "," << y + 1 << ") ";
        }
    }
    EXPECT_EQ(differences.str(), "") << "native:\n" << n.dump() << "Windows:\n" << w.dump();
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(n.text(0, 3 + 2 * i), listingLine(i + 1, 'X', nativeField.dots[i].x));
        EXPECT_EQ(n.text(0, 4 + 2 * i), listingLine(i + 1, 'Y', nativeField.dots[i].y));
        EXPECT_EQ(w.text(0, 3 + 2 * i), listingLine(i + 1, 'X', windowsField.dots[i].x));
        EXPECT_EQ(w.text(0, 4 + 2 * i), listingLine(i + 1, 'Y', windowsField.dots[i].y));
    }
    EXPECT_EQ(n.codePoint(player.x - 1, player.y - 1), smileyGlyph);
    EXPECT_EQ(w.text(49, 0, 10), scoreText(100));
    EXPECT_EQ(n.cursorX(), w.cursorX());
    EXPECT_EQ(n.cursorY(), w.cursorY());
}

INSTANTIATE_TEST_SUITE_P(Builds, WindowsGame, ::testing::ValuesIn(windowsBuilds()), buildName);

}  // namespace
