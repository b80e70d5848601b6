// Every way the game can end hands the terminal back as it found it: the same modes, the
// cursor shown, the colours reset; and a signal still ends the process as that signal.
#include <signal.h>
#include <string.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "picture.h"
#include "runs.h"

namespace {

struct WayOut {
    const char* name;
    const char* typed;  // bytes typed into the terminal, or nullptr
    int sent;           // a signal sent with kill(), or 0
    int diesOf;         // the signal the process must end with; 0: exit status 0
};

void PrintTo(const WayOut& w, std::ostream* os) { *os << w.name; }

class WayOutOfTheGame : public ::testing::TestWithParam<WayOut> {};

TEST_P(WayOutOfTheGame, GivesTheTerminalBackAndEndsAsItShould) {
    const WayOut& w = GetParam();
    PtySession run(gameLaunch(quietClock()));
    ASSERT_TRUE(run.start()) << run.error();
    ASSERT_TRUE(run.waitIdle()) << run.why();
    termios playing = run.keyModesNow();
    EXPECT_FALSE(playing.c_lflag & (ICANON | ECHO)) << "not in raw mode while playing";
    spoilCursorAndColours(run.screen());

    if (w.typed) run.send(w.typed, w.diesOf == 0);
    if (w.sent) kill(run.pid(), w.sent);
    ASSERT_TRUE(run.waitExit()) << run.why();

    if (w.diesOf == 0) {
        EXPECT_TRUE(WIFEXITED(run.waitStatus()) && WEXITSTATUS(run.waitStatus()) == 0)
            << run.describeStatus();
    } else {
        EXPECT_TRUE(WIFSIGNALED(run.waitStatus()) && WTERMSIG(run.waitStatus()) == w.diesOf)
            << run.describeStatus() << ", not " << strsignal(w.diesOf);
    }
    EXPECT_EQ(modesDifference(run.modesBefore(), run.modesNow()), "");
    EXPECT_TRUE(endsWith(run.transcript(), showCursor))
        << "last bytes: "
        << testing::PrintToString(run.transcript().substr(
               run.transcript().size() > 20 ? run.transcript().size() - 20 : 0));
    EXPECT_TRUE(run.screen().cursorVisible());
    EXPECT_EQ(coloursOfTextFromNowOn(run.screen()), "default/default");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WayOutOfTheGame,
    ::testing::Values(
        WayOut{"Escape", "\x1b", 0, 0}, WayOut{"CtrlCTyped", "\x03", 0, SIGINT},
        WayOut{"CtrlBackslashTyped", "\x1c", 0, SIGQUIT}, WayOut{"SIGINT", nullptr, SIGINT, SIGINT},
        WayOut{"SIGTERM", nullptr, SIGTERM, SIGTERM}, WayOut{"SIGHUP", nullptr, SIGHUP, SIGHUP},
        WayOut{"SIGQUIT", nullptr, SIGQUIT, SIGQUIT}, WayOut{"SIGSEGV", nullptr, SIGSEGV, SIGSEGV},
        WayOut{"SIGABRT", nullptr, SIGABRT, SIGABRT}, WayOut{"SIGBUS", nullptr, SIGBUS, SIGBUS},
        WayOut{"SIGFPE", nullptr, SIGFPE, SIGFPE}, WayOut{"SIGILL", nullptr, SIGILL, SIGILL}),
    [](const ::testing::TestParamInfo<WayOut>& info) { return std::string(info.param.name); });

// Whoever starts the game with a signal ignored (nohup, a shell running it in the background,
// a shell without job control) keeps it ignored: those keys and signals leave the game playing.
// As a job of a shell, so that a Ctrl+Z the game took would stop it.
TEST(WaysOut, SignalsIgnoredAtTheStartStayIgnored) {
    Launch l = gameAsJob(quietClock());
    l.ignored = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP};
    PtySession run(l);
    ASSERT_TRUE(run.start()) << run.error();
    ASSERT_TRUE(run.waitFor([](const VtermScreen& s) { return s.text(0, 1) == "Have gold == 0"; }))
        << run.why();
    ASSERT_TRUE(run.waitIdle()) << run.why();
    // The game, job_host's one child.
    pid_t game = run.programUnderTest();
    ASSERT_GT(game, 0);
    ASSERT_NE(game, run.pid());
    const Picture before = Picture::of(run.screen());
    // The terminal turns these keys into signals and passes nothing on to the game.
    run.send("\x03\x1c\x1a", false);
    kill(game, SIGTERM);
    kill(game, SIGHUP);
    ASSERT_TRUE(run.waitIdle()) << run.why();
    EXPECT_EQ(before.differences(Picture::of(run.screen())), "");
    // Typed after the signal keys, so taken after them: an end by any of them comes first.
    run.send("\x1b");
    ASSERT_TRUE(run.waitExit()) << run.why();
    EXPECT_EQ(run.describeStatus(), "exit 0");
    EXPECT_EQ(run.transcript().find("[job stopped]"), std::string::npos);
    EXPECT_EQ(modesDifference(run.modesBefore(), run.modesNow()), "");
}

}  // namespace
