// The terminal goes away under the game: it ends at once, gives back what is left of the
// terminals (another one its output went to), and neither spins nor writes on and on.
#include <signal.h>
#include <string.h>
#include <sys/wait.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "pty_session.h"
#include "terminal_run.h"

namespace {

// All the game prints up to its first key wait.
const std::string printedFirst = "1***=Score: 0\nitems.numberOfDots = 0\nHave gold == 0\n\x01\n";

TEST(HangUp, TheGameEndsAndGivesBackWhatIsLeft) {
    struct Case {
        const char* name;
        Output output;
        std::vector<int> blocked;
        std::vector<int> ignored;
        // The key input reaching its end ends the game with exit status 1. The kernel wakes
        // the reader of a hung-up terminal first and then sends the hang-up signal, so a game
        // that takes the signal ends with whichever of the two it meets first; blocked or
        // ignored, the signal plays no part.
        std::vector<std::string> statuses;
    } cases[] = {
        {"hang-up", Output::terminal, {}, {}, {"exit 1", "signal 1"}},
        {"hang-up blocked: the key input ends", Output::terminal, {SIGHUP}, {}, {"exit 1"}},
        {"hang-up ignored, as under nohup", Output::terminal, {}, {SIGHUP}, {"exit 1"}},
        {"output to a file", Output::file, {SIGHUP}, {}, {"exit 1"}},
        {"output to another terminal", Output::otherTerminal, {}, {}, {"exit 1", "signal 1"}},
        {"output to another terminal, the key input ends", Output::otherTerminal, {SIGHUP}, {},
         {"exit 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch l = game(quietClock());
        l.output = c.output;
        l.blocked = c.blocked;
        l.ignored = c.ignored;
        TerminalRun run(l);
        ASSERT_TRUE(run.start()) << run.error();
        ASSERT_TRUE(run.waitIdle()) << run.why();
        spoilCursorAndColours(run.screen());
        run.hangUp();
        ASSERT_TRUE(run.waitExit()) << run.why();
        EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), run.describeStatus()),
                  c.statuses.end())
            << run.describeStatus();
        if (c.output == Output::file) {
            EXPECT_EQ(run.redirected(), printedFirst);
        }
        if (c.output == Output::otherTerminal) {
            EXPECT_EQ(modesDifference(run.modesBefore(), run.outputModesNow()), "");
            EXPECT_TRUE(endsWith(run.transcript(), showCursor));
            EXPECT_TRUE(run.screen().cursorVisible());
            EXPECT_EQ(coloursOfTextFromNowOn(run.screen()), "default/default");
        }
    }
}

}  // namespace
