// The game on terminals that are not a UTF-8 xterm: a C locale, a terminal that cannot show it,
// terminals of fewer colours or none of back-colour erase, an unknown or unset type; and an
// arrow whose bytes arrive apart.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "burst.h"
#include "control_sequence.h"
#include "game_launch.h"
#include "game_run.h"
#include "game_screens.h"
#include "walks.h"

namespace {

// A field whose gold lies on a clear walk from the start, away from the status texts.
bool goldInReach(const Placements& f) {
    return allApart(f) && f.gold != startCell && !underStatusText(f.gold) &&
           walkIsClear(f, startCell, f.gold, {f.gold}) && walkLength(startCell, f.gold) <= 30;
}

time_t goldClock() {
    static const auto clock = findClock(goldInReach, searchFrom, searchSpan);
    return clock.value();
}

// The SGR parameters the game sent, and the erases, from its bytes.
struct Sent {
    std::vector<int> sgr;
    int erases = 0;
    int highBytes = 0;
};
Sent whatWasSent(const std::string& t) {
    Sent s;
    for (unsigned char c : t) s.highBytes += c >= 0x80;
    ControlSequence sequence;
    for (size_t i = 0; i < t.size(); ++i) {
        if (!readControlSequence(t, i, &sequence) || sequence.privateMarker) continue;
        if (sequence.final == 'm')
            s.sgr.insert(s.sgr.end(), sequence.parameters.begin(), sequence.parameters.end());
        if (sequence.final == 'J' || sequence.final == 'K') ++s.erases;
    }
    return s;
}

struct TerminalKind {
    const char* name;
    const char* term;  // null: TERM unset
    bool eightColours;
    bool erases;
};
void PrintTo(const TerminalKind& k, std::ostream* os) { *os << k.name; }

const TerminalKind terminalKinds[] = {
    {"Xterm256Colour", "xterm-256color", false, true},
    {"LinuxConsole", "linux", true, true},
    {"ScreenWithoutBackColourErase", "screen", true, false},
    {"Tmux256ColourWithoutBackColourErase", "tmux-256color", false, false},
    {"UnknownType", "no-such-terminal", false, true},
    {"TypeUnset", nullptr, false, true},
};

class TerminalType : public ::testing::TestWithParam<TerminalKind> {};

// The walk onto the gold and its burst: every colour as the terminal of that type can show it,
// and the screen cleared of all of it afterwards.
TEST_P(TerminalType, ShowsTheGameInTheColoursItHas) {
    const TerminalKind& kind = GetParam();
    Launch launch = gameLaunch(goldClock());
    launch.env.push_back(kind.term ? std::string("TERM=") + kind.term : std::string("TERM"));
    GameRun run(goldClock(), launch);
    ASSERT_TRUE(run.start()) << run.why();
    const Placements& f = run.field();
    // The gold, colour 14: bright yellow, or bold and the base yellow (6).
    const VtermScreen& s = run.screen();
    EXPECT_EQ(s.codePoint(f.gold.x - 1, f.gold.y - 1), (uint32_t)'=');
    EXPECT_EQ(s.foreground(f.gold.x - 1, f.gold.y - 1), kind.eightColours ? 6 : 14);
    EXPECT_EQ(s.bold(f.gold.x - 1, f.gold.y - 1), kind.eightColours);
    EXPECT_EQ(s.foreground(0, 0), 7);
    EXPECT_FALSE(s.bold(0, 0));

    ASSERT_TRUE(run.press(walkBytes(startCell, f.gold))) << run.why();
    // The burst's colours along its top row, in the terminal's colours.
    for (int x = 0; x < burstColours; ++x) {
        int colour = BurstOnScreen().shadeColour(Cell{x + 1, 1});
        EXPECT_EQ(s.codePoint(x, 0), shadeGlyph);
        EXPECT_EQ(s.foreground(x, 0), kind.eightColours ? colour & 7 : colour)
            << "colour " << colour;
        EXPECT_EQ(s.bold(x, 0), kind.eightColours && colour >= 8) << "colour " << colour;
        EXPECT_EQ(s.background(x, 0), 0);
    }
    // After the clear, the texts in the burst's last colour, white: bold light grey with 8.
    ASSERT_TRUE(run.press("x")) << run.why();
    EXPECT_EQ(clearedScreen(Progress{0, true, 500}, f.gold, kind.eightColours ? grey : white)
                  .differences(s),
              "")
        << run.why();
    EXPECT_EQ(s.bold(0, 0), kind.eightColours);

    Sent sent = whatWasSent(run.pty().transcript());
    for (int p : sent.sgr) {
        bool colour = (p >= 30 && p <= 37) || (p >= 40 && p <= 47);
        bool bright = (p >= 90 && p <= 97) || (p >= 100 && p <= 107);
        bool allowed = p == 0 || colour || (kind.eightColours ? p == 1 : bright);
        EXPECT_TRUE(allowed) << "SGR " << p << " sent to " << (kind.term ? kind.term : "no TERM");
    }
    if (!kind.erases) {
        EXPECT_EQ(sent.erases, 0) << "erases leave the terminal's own background";
    }
    ASSERT_TRUE(run.pressEscapeToEnd()) << run.why();
    EXPECT_EQ(run.pty().describeStatus(), "exit 0");
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalType, ::testing::ValuesIn(terminalKinds),
                         [](const ::testing::TestParamInfo<TerminalKind>& info) {
                             return std::string(info.param.name);
                         });

// A terminal that cannot place its cursor is told so on standard error before anything is sent
// to it or its modes touched. TERM is shown as printable text: its control bytes would act on
// the terminal that shows the line, and a backslash in it could pass for one of them.
struct Unplaceable {
    const char* name;
    std::string term;
    bool entryOfItsOwn;  // an entry without cursor addressing, in a folder TERMINFO names
    const char* shown;
};
void PrintTo(const Unplaceable& u, std::ostream* os) { *os << u.name; }

const Unplaceable unplaceables[] = {
    {"Dumb", "dumb", false, "dumb"},
    {"ControlBytesInItsName",
     "plain\x1b]0;owned\x07\x9b"
     "2J\x7f",
     true, "plain\\x1b]0;owned\\x07\\x9b2J\\x7f"},
    {"BackslashInItsName", "plain\\x1b", true, "plain\\\\x1b"},
};

class CannotShowTheGame : public ::testing::TestWithParam<Unplaceable> {};

TEST_P(CannotShowTheGame, SaysSoWithTheTypeInPrintableForm) {
    const Unplaceable& u = GetParam();
    Launch launch = gameLaunch(goldClock());
    launch.env.push_back("TERM=" + u.term);
    launch.errorsToPipe = true;
    char folder[] = "/tmp/dotgold-terminfo-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    if (u.entryOfItsOwn) {
        // tic takes no control byte in a name: its entry is put where the type's name finds it.
        const std::string source = std::string(folder) + "/plain.src";
        std::ofstream(source) << "plain|a terminal of the tests that cannot place its cursor,\n"
                                 "\tam, cols#80,\n";
        ASSERT_EQ(system(("tic -o " + std::string(folder) + " " + source).c_str()), 0);
        const std::filesystem::path entry = std::filesystem::path(folder) / "p" / u.term;
        std::filesystem::copy_file(std::filesystem::path(folder) / "p" / "plain", entry);
        launch.env.push_back(std::string("TERMINFO=") + folder);
    }
    PtySession run(launch);
    ASSERT_TRUE(run.start()) << run.why();
    ASSERT_TRUE(run.waitExit()) << run.why();
    std::filesystem::remove_all(folder);
    EXPECT_EQ(run.describeStatus(), "exit 1");
    EXPECT_EQ(run.errors(),
              std::string("dotgold: this terminal (TERM=") + u.shown + ") cannot show the game\n");
    EXPECT_EQ(run.transcript(), "");
    EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "");
}

INSTANTIATE_TEST_SUITE_P(Types, CannotShowTheGame, ::testing::ValuesIn(unplaceables),
                         [](const ::testing::TestParamInfo<Unplaceable>& info) {
                             return std::string(info.param.name);
                         });

// In a C locale, on an 8-bit terminal: no byte of 128 or more in a whole game, the player as
// @, the burst's shades as DEC Special Graphics' checkerboard, and the screen cleared of it.
TEST(CLocale, ShowsTheNearestGlyphsAndSendsNoByteOf128OrMore) {
    Launch launch = gameLaunch(goldClock());
    launch.env.push_back("LC_ALL=C");
    launch.utf8 = false;
    GameRun run(goldClock(), launch);
    ASSERT_TRUE(run.start()) << run.why();
    const Placements& f = run.field();
    const VtermScreen& s = run.screen();
    EXPECT_EQ(s.codePoint(startCell.x - 1, startCell.y - 1), (uint32_t)'@');
    EXPECT_EQ(s.text(0, 0, 22), dotsText(0));
    EXPECT_EQ(s.codePoint(f.gold.x - 1, f.gold.y - 1), (uint32_t)'=');

    ASSERT_TRUE(run.press(walkBytes(startCell, f.gold))) << run.why();
    // The shade as its nearest in ASCII and DEC Special Graphics: the checkerboard.
    const BurstOnScreen burst;
    int shades = 0;
    for (int y = 0; y < burst.shadeRows(); ++y)
        for (int x = 0; x < 80; ++x)
            shades += s.codePoint(x, y) == 0x2592 &&
                      s.foreground(x, y) == burst.shadeColour(Cell{x + 1, y + 1});
    EXPECT_EQ(shades, burst.shadeRows() * 80) << s.dump();
    EXPECT_EQ(s.text(burst.promptAt().x - 1, burst.promptAt().y - 1), burstPrompt);

    ASSERT_TRUE(run.press("x")) << run.why();
    Picture cleared = clearedScreen(Progress{0, true, 500}, f.gold, white);
    cleared.put(f.gold, '@', white);
    EXPECT_EQ(cleared.differences(s), "") << run.why();
    ASSERT_TRUE(run.pressEscapeToEnd()) << run.why();
    EXPECT_EQ(run.pty().describeStatus(), "exit 0");
    EXPECT_EQ(whatWasSent(run.pty().transcript()).highBytes, 0);
    // Handed back in ASCII, for the shell.
    const std::string& t = run.pty().transcript();
    EXPECT_NE(t.rfind("\x1b(B"), std::string::npos);
    EXPECT_GT(t.rfind("\x1b(B"), t.rfind("\x1b(0"));
}

// An arrow whose ESC and the rest arrive 40 ms apart (a busy link) is still an arrow. The test
// counts a try only when the rest was seen to reach the game no more than 45 ms after the ESC
// was written, which a loaded machine may not manage every time: the game's wait for the rest
// starts once it has read the ESC, no sooner.
TEST(SplitKeys, AnArrowSplitBy40MsIsStillAnArrow) {
    using Clock = std::chrono::steady_clock;
    const time_t clock = goldClock();
    int counted = 0;
    for (int attempt = 0; attempt < 10 && counted < 3; ++attempt) {
        GameRun run(clock);
        ASSERT_TRUE(run.start()) << run.why();
        const auto sent = Clock::now();
        run.pty().send("\x1b");
        std::this_thread::sleep_until(sent + std::chrono::milliseconds(40));
        run.pty().send("[C");
        const auto arrived = run.pty().inputArrived();
        if (!arrived || *arrived - sent > std::chrono::milliseconds(45)) continue;
        ++counted;
        ASSERT_TRUE(run.pty().waitIdle()) << "the split arrow ended the game\n" << run.why();
        EXPECT_EQ(run.screen().codePoint(startCell.x, startCell.y - 1), smileyGlyph) << run.why();
    }
    EXPECT_GT(counted, 0) << "no try managed to split the arrow by 40 to 45 ms";
}

}  // namespace
