// The terminal goes away under the game: it ends at once, gives back what is left of the
// terminals (another one its output went to), and neither spins nor writes on and on.
#include <signal.h>
#include <string.h>
#include <sys/wait.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "runs.h"
#include "status_texts.h"

namespace {

// All the game prints up to its first key wait, its console calls of no effect on a file: the
// area marker, the items, the status texts and the player.
std::string printedFirst() { return printedSetUp() + printedPass(atStart); }

struct HangUpCase {
    const char* name;
    const char* what;
    Output output;
    std::vector<int> blocked;
    std::vector<int> ignored;
    // The key input reaching its end ends the game with exit status 1. The kernel wakes the
    // reader of a hung-up terminal first and then sends the hang-up signal, so a game that takes
    // the signal ends with whichever of the two it meets first; blocked or ignored, the signal
    // plays no part.
    std::vector<std::string> statuses;
};

void PrintTo(const HangUpCase& c, std::ostream* os) { *os << c.what; }

class HungUpTerminal : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(HungUpTerminal, TheGameEndsAndGivesBackWhatIsLeft) {
    const HangUpCase& c = GetParam();
    Launch l = gameLaunch(quietClock());
    l.output = c.output;
    l.blocked = c.blocked;
    l.ignored = c.ignored;
    PtySession run(l);
    ASSERT_TRUE(run.start()) << run.error();
    ASSERT_TRUE(run.waitIdle()) << run.why();
    spoilCursorAndColours(run.screen());
    run.hangUp();
    ASSERT_TRUE(run.waitExit()) << run.why();
    EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), run.describeStatus()),
              c.statuses.end())
        << run.describeStatus();
    if (c.output == Output::file) {
        EXPECT_EQ(run.redirected(), printedFirst());
    }
    if (c.output == Output::otherTerminal) {
        EXPECT_EQ(modesDifference(run.modesBefore(), run.modesNow()), "");
        EXPECT_TRUE(endsWith(run.transcript(), showCursor));
        EXPECT_TRUE(run.screen().cursorVisible());
        EXPECT_EQ(coloursOfTextFromNowOn(run.screen()), "default/default");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HungUpTerminal,
    ::testing::Values(
        HangUpCase{"HangUp", "hang-up", Output::terminal, {}, {}, {"exit 1", "signal 1"}},
        HangUpCase{"HangUpBlocked",
                   "hang-up blocked: the key input ends",
                   Output::terminal,
                   {SIGHUP},
                   {},
                   {"exit 1"}},
        HangUpCase{"HangUpIgnored",
                   "hang-up ignored, as under nohup",
                   Output::terminal,
                   {},
                   {SIGHUP},
                   {"exit 1"}},
        HangUpCase{"OutputToAFile", "output to a file", Output::file, {SIGHUP}, {}, {"exit 1"}},
        HangUpCase{"OutputToAnotherTerminal",
                   "output to another terminal",
                   Output::otherTerminal,
                   {},
                   {},
                   {"exit 1", "signal 1"}},
        HangUpCase{"OutputToAnotherTerminalKeyInputEnds",
                   "output to another terminal, the key input ends",
                   Output::otherTerminal,
                   {SIGHUP},
                   {},
                   {"exit 1"}}),
    [](const ::testing::TestParamInfo<HangUpCase>& info) { return std::string(info.param.name); });

}  // namespace
