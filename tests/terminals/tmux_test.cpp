// The game in a tmux pane of 80 x 24 (the pane of an 80 x 25 terminal running tmux), read back
// with capture-pane: a whole walk onto the gold, its burst, and the clear after it, with the pane
// of each terminal type tmux gives: `screen` (8 colours, no back-colour erase) and
// `tmux-256color` (sixteen colours, no back-colour erase).
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "burst.h"
#include "frozen_clock.h"
#include "game_launch.h"
#include "gold_walk.h"
#include "needed_tools.h"
#include "test_folder.h"
#include "tmux_pane.h"

namespace {

const int cols = 80;
const int rows = 24;

struct PaneKind {
    const char* name;
    const char* terminalType;  // tmux's default-terminal, the pane's TERM
    bool eightColours;         // a bright colour shows as bold and its base colour
};
void PrintTo(const PaneKind& k, std::ostream* os) { *os << k.name; }

const PaneKind paneKinds[] = {
    {"ScreenOfEightColours", "screen", true},
    {"Tmux256Colour", "tmux-256color", false},
};

// The pane's text as rows, each `cols` cells wide.
std::vector<std::string> rowsOf(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The screen after the burst's key: nothing but the status texts and the player.
std::vector<std::string> clearedRows(Cell player) {
    std::vector<std::string> want((size_t)rows, std::string((size_t)cols, ' '));
    for (const PlacedText& t : statusTexts(goldOnly))
        want[(size_t)t.at.y - 1].replace((size_t)t.at.x - 1, t.text.size(), t.text);
    want[(size_t)player.y - 1].replace((size_t)player.x - 1, 1, "\u263a");
    return want;
}

std::string shown(const std::vector<std::string>& r) {
    std::string s;
    for (const std::string& line : r) s += "  |" + line + "|\n";
    return s;
}

// Every cell of the capture in the console's colours sent as colours (no cell left in the
// terminal's own), on black; the codes as the terminal type allows them.
void expectConsoleColours(const PaneCapture& c, const PaneKind& kind, const char* when) {
    SCOPED_TRACE(when);
    int defaults = 0, notBlack = 0;
    for (int y = 0; y < (int)c.rows.size(); ++y)
        for (int x = 0; x < cols; ++x) {
            defaults += c.at(x, y).fg == PaneCell::terminalDefault ||
                        c.at(x, y).bg == PaneCell::terminalDefault;
            notBlack += c.at(x, y).bg != 0;
        }
    EXPECT_EQ(defaults, 0) << "cells in the terminal's own colours";
    EXPECT_EQ(notBlack, 0) << "cells on another background than the console's black";
    std::string wrong;
    for (int code : c.codes) {
        const bool own = code == 39 || code == 49;
        const bool bright = (code >= 90 && code <= 97) || (code >= 100 && code <= 107);
        if ((own || (kind.eightColours && bright)) &&
            wrong.find(" " + std::to_string(code) + " ") == std::string::npos)
            wrong += " " + std::to_string(code) + " ";
    }
    EXPECT_EQ(wrong, "")
        << "SGR codes a pane of " << kind.terminalType
        << " must not show (39, 49: the terminal's own colours; 90-97, 100-107 on 8 colours)";
}

class PaneOf80By24 : public ::testing::TestWithParam<PaneKind> {};

TEST_P(PaneOf80By24, WalkOntoTheGoldThenTheClearShowsTheStatusRowAndThePlayer) {
    const PaneKind& kind = GetParam();
    const std::string missing = missingTools({tmuxTool});
    ASSERT_EQ(missing, "");
    const time_t clock = goldWalkClock();
    const Placements f = placementsAt(clock);
    TestFolder folder;
    TmuxPane pane(folder.path());
    std::vector<std::string> env = gameLaunch(clock).env;
    // The pane's TERM is tmux's to give.
    env.erase(std::remove_if(env.begin(), env.end(),
                             [](const std::string& e) { return e.rfind("TERM=", 0) == 0; }),
              env.end());
    ASSERT_TRUE(pane.start(kind.terminalType, cols, rows, env, {builtGame})) << pane.error();

    const std::vector<PlacedText> start = statusTexts(atStart);
    ASSERT_TRUE(pane.waitForText([&](const std::string& t) {
        std::vector<std::string> r = rowsOf(t);
        return r.size() == (size_t)rows && r[0].find(start[0].text) != std::string::npos &&
               r[0].find(start[1].text) != std::string::npos && r[1].find(start[2].text) == 0 &&
               readPaneCapture(t, cols).at(f.gold.x - 1, f.gold.y - 1).glyph == "=";
    })) << pane.error()
        << "\n"
        << pane.lastText();

    ASSERT_TRUE(pane.sendKeys(tmuxKeyNames(startCell, f.gold))) << pane.error();
    // The console window has followed the cursor down: the buffer's last rows in the pane.
    const BurstOnScreen burst;
    const int above = 25 - rows;  // the buffer's rows above the console window
    const int promptRow = burst.promptAt().y - 1 - above;
    ASSERT_TRUE(pane.waitForText([&](const std::string& t) {
        std::vector<std::string> r = rowsOf(t);
        return r.size() == (size_t)rows &&
               r[promptRow].compare(0, burstPrompt.size(), burstPrompt) == 0;
    })) << pane.error()
        << "\n"
        << pane.lastText();
    PaneCapture atPrompt;
    ASSERT_TRUE(pane.capture(&atPrompt)) << pane.error();
    ASSERT_EQ(atPrompt.rows.size(), (size_t)rows);
    for (int x = 0; x < cols; ++x) {
        const int colour = burst.shadeColour(Cell{x + 1, 1 + above});
        const PaneCell& c = atPrompt.at(x, 0);
        EXPECT_EQ(c.glyph, "\u2593") << "column " << x + 1;
        EXPECT_EQ(c.fg, kind.eightColours ? colour & 7 : colour) << "column " << x + 1;
        EXPECT_EQ(c.bold, kind.eightColours && colour >= 8) << "column " << x + 1;
    }
    // The prompt in white: bold light grey on 8 colours.
    EXPECT_EQ(atPrompt.at(0, promptRow).fg, kind.eightColours ? 7 : burstPromptColour);
    EXPECT_EQ(atPrompt.at(0, promptRow).bold, kind.eightColours);
    expectConsoleColours(atPrompt, kind, "at the burst's prompt");

    ASSERT_TRUE(pane.sendKeys({"x"})) << pane.error();
    const std::vector<std::string> cleared = clearedRows(f.gold);
    bool same = pane.waitForText([&](const std::string& t) { return rowsOf(t) == cleared; });
    EXPECT_TRUE(same) << pane.error() << "\nwanted:\n"
                      << shown(cleared) << "the pane showed:\n"
                      << shown(rowsOf(pane.lastText()));
    PaneCapture after;
    ASSERT_TRUE(pane.capture(&after)) << pane.error();
    ASSERT_EQ(after.rows.size(), (size_t)rows);
    // The status texts and the player in the burst's last colour, white.
    for (Cell c : {Cell{1, 1}, Cell{50, 1}, Cell{1, 2}, f.gold}) {
        EXPECT_EQ(after.at(c.x - 1, c.y - 1).fg, kind.eightColours ? 7 : 15)
            << "cell " << c.x << "," << c.y;
        EXPECT_EQ(after.at(c.x - 1, c.y - 1).bold, kind.eightColours)
            << "cell " << c.x << "," << c.y;
    }
    expectConsoleColours(after, kind, "after the clear");

    ASSERT_TRUE(pane.sendKeys({"Escape"})) << pane.error();
    int status = -1;
    ASSERT_TRUE(pane.waitExit(&status)) << pane.error();
    EXPECT_EQ(status, 0);
}

INSTANTIATE_TEST_SUITE_P(Tmux, PaneOf80By24, ::testing::ValuesIn(paneKinds),
                         [](const ::testing::TestParamInfo<PaneKind>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
