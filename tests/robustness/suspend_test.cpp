// Stopped and continued as a job of a shell: while stopped the shell has the terminal in the
// modes it had before the game; once continued the game has raw mode back and has drawn the
// whole screen again from its buffer, whatever the shell printed meanwhile.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "picture.h"
#include "runs.h"
#include "status_texts.h"

namespace {

const char* const stoppedNotice = "[job stopped]";
const char* const continuedNotice = "[job continues]";

int occurrences(const std::string& s, const std::string& part) {
    int n = 0;
    for (size_t at = s.find(part); at != std::string::npos; at = s.find(part, at + 1)) ++n;
    return n;
}

// fg: the game whole again, in raw mode, and drawn once (a second repaint would only make the
// screen flicker).
void fgBringsTheGameBack(PtySession& run, const Picture& picture, const termios& raw) {
    run.send("fg\r", false);
    ASSERT_EQ(waitForPicture(run, picture), "");
    ASSERT_TRUE(run.waitIdle()) << run.why();
    EXPECT_EQ(modesDifference(raw, run.keyModesNow()), "") << "raw mode not back";
    const std::string& t = run.transcript();
    ASSERT_NE(t.rfind(continuedNotice), std::string::npos);
    EXPECT_EQ(occurrences(t.substr(t.rfind(continuedNotice)), goldText(false)), 1);
}

// Escape ends it, the terminal as it was.
void escapeEndsIt(PtySession& run) {
    run.send("\x1b");
    ASSERT_TRUE(run.waitExit()) << run.why();
    EXPECT_EQ(run.describeStatus(), "exit 0");
    EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "");
}

struct Stop {
    const char* name;
    const char* what;
    bool ctrlZ;             // typed Ctrl+Z; otherwise SIGSTOP from elsewhere, which the game
                            // cannot catch, so that it finds out only when continued
    bool shellResetsModes;  // the shell gives the terminal its own modes while the job is stopped
    bool resizedWhileStopped;
};

void PrintTo(const Stop& s, std::ostream* os) { *os << s.what; }

class SuspendedGame : public ::testing::TestWithParam<Stop> {};

TEST_P(SuspendedGame, StoppedTheShellHasItsTerminalContinuedTheGameIsWholeAgain) {
    const Stop& stop = GetParam();
    PtySession run(gameAsJob(quietClock()));
    pid_t game = -1;
    ASSERT_TRUE(jobPlaying(run, &game));
    termios raw = run.keyModesNow();
    Picture picture = Picture::of(run.screen());

    // Twice: the second stop must work as the first did.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        spoilCursorAndColours(run.screen());
        if (stop.ctrlZ)
            run.send("\x1a", false);
        else
            kill(game, SIGSTOP);
        ASSERT_TRUE(run.waitFor([](const VtermScreen& s) { return s.text(0, 0) == stoppedNotice; }))
            << run.why();
        if (stop.ctrlZ) {
            EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "")
                << "the terminal not given back while stopped";
            EXPECT_TRUE(run.screen().cursorVisible());
            // The shell's notice is in the terminal's own colours.
            EXPECT_EQ(run.screen().foreground(0, 0), VtermScreen::terminalDefault);
            EXPECT_EQ(run.screen().background(0, 0), VtermScreen::terminalDefault);
        }
        if (stop.shellResetsModes) run.setKeyModes(run.keyModesBefore());
        if (stop.resizedWhileStopped && round == 1) {
            run.resize(100, 30);
            picture = picture.grown(100, 30);
        }

        fgBringsTheGameBack(run, picture, raw);
        if (HasFatalFailure()) return;
    }
    escapeEndsIt(run);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, SuspendedGame,
    ::testing::Values(Stop{"CtrlZ", "Ctrl+Z", true, false, false},
                      Stop{"CtrlZResizedWhileStopped", "Ctrl+Z, the terminal resized while stopped",
                           true, false, true},
                      Stop{"SigstopShellModesMeanwhile",
                           "SIGSTOP, the shell's own modes set meanwhile", false, true, false}),
    [](const ::testing::TestParamInfo<Stop>& info) { return std::string(info.param.name); });

}  // namespace

// Under a wrapper that runs the game as a child of its own (sh -c 'dotgold; true', a bash
// script, a Python subprocess), Ctrl+Z stops the wrapper at once, and the shell takes its
// terminal back while the game is still handing it back, from the background now. The game
// stops once, the terminal given back, and comes back on fg, however the Ctrl+Z falls: also
// while the terminal takes no output, when the hand-back can only reach it later.
struct Wrapper {
    const char* name;
    std::vector<std::string> argv;  // up to the game
    bool outputStopped;             // the terminal takes no output when Ctrl+Z comes
};

void PrintTo(const Wrapper& w, std::ostream* os) { *os << w.name; }

class SuspendedUnderAWrapper : public ::testing::TestWithParam<Wrapper> {};

TEST_P(SuspendedUnderAWrapper, StopsOnceAndComesBackOnFg) {
    const Wrapper& w = GetParam();
    PtySession run(gameAsWrappedJob(quietClock(), w.argv));
    pid_t game = -1;
    ASSERT_TRUE(jobPlaying(run, &game));
    const termios raw = run.keyModesNow();
    const Picture picture = Picture::of(run.screen());

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        spoilCursorAndColours(run.screen());
        if (w.outputStopped) run.holdOutput(true);
        run.send("\x1a", false);
        // The shell's notice may come before the game has stopped: the game is waited for.
        ASSERT_TRUE(run.waitFor([&](const VtermScreen&) { return isStopped(game); })) << run.why();
        if (w.outputStopped) run.holdOutput(false);
        ASSERT_TRUE(run.waitFor([](const VtermScreen& s) { return s.text(0, 0) == stoppedNotice; }))
            << run.why();
        EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "")
            << "the terminal not given back while stopped";
        ASSERT_TRUE(run.waitForEvenAfterExit([](const VtermScreen& s) {
            return s.cursorVisible();
        })) << run.why();
        EXPECT_EQ(coloursOfTextFromNowOn(run.screen()), "default/default");

        fgBringsTheGameBack(run, picture, raw);
        if (HasFatalFailure()) return;
    }
    escapeEndsIt(run);
}

const std::vector<std::string> shWrapper = {"/bin/sh", "-c", "\"$0\"; true"};
const std::vector<std::string> bashWrapper = {"/bin/bash", "-c", "\"$0\"; status=$?; exit $status"};
const std::vector<std::string> pythonWrapper = {
    "/usr/bin/python3", "-c", "import subprocess, sys; sys.exit(subprocess.call(sys.argv[1:]))"};

INSTANTIATE_TEST_SUITE_P(Wrappers, SuspendedUnderAWrapper,
                         ::testing::Values(Wrapper{"Sh", shWrapper, false},
                                           Wrapper{"Bash", bashWrapper, false},
                                           Wrapper{"Python", pythonWrapper, false},
                                           Wrapper{"ShOutputStopped", shWrapper, true},
                                           Wrapper{"BashOutputStopped", bashWrapper, true},
                                           Wrapper{"PythonOutputStopped", pythonWrapper, true}),
                         [](const ::testing::TestParamInfo<Wrapper>& info) {
                             return std::string(info.param.name);
                         });

// Started in the background (`dotgold &`), the game waits for the terminal without touching it,
// and plays once it is given it (fg).
TEST(InTheBackground, TheGameWaitsForTheTerminalThenPlaysOnFg) {
    PtySession run(gameAsBackgroundJob(quietClock()));
    ASSERT_TRUE(run.start()) << run.error();
    ASSERT_TRUE(run.waitFor([&](const VtermScreen&) {
        pid_t game = run.programUnderTest();
        return game > 0 && isStoppedOrWaiting(game);
    })) << run.why();
    EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "");
    run.send("fg\r", false);
    ASSERT_TRUE(run.waitFor([](const VtermScreen& s) { return s.text(0, 1) == goldText(false); }))
        << run.why();
    ASSERT_TRUE(run.waitIdle()) << run.why();
    run.send("\x1b");
    ASSERT_TRUE(run.waitExit()) << run.why();
    EXPECT_EQ(run.describeStatus(), "exit 0");
    EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "");
}
