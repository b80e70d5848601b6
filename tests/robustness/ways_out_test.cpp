// Every way the game can end hands the terminal back as it found it: the same modes, the
// cursor shown, the colours reset; and a signal still ends the process as that signal.
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "frozen_clock.h"
#include "picture.h"
#include "placements.h"
#include "proc_files.h"
#include "runs.h"
#include "terminal_keys.h"
#include "waiting_for_input.h"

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

// Every signal whose own action ends a process, but SIGKILL and SIGSTOP: those typed, and
// those sent by others (a CPU-time limit's SIGXCPU, a timer's SIGALRM, a user's SIGUSR1), of
// the real-time ones the first two, the last two and one between.
const int realTimeMiddle = (SIGRTMIN + SIGRTMAX) / 2;
const WayOut waysOut[] = {
    {"Escape", "\x1b", 0, 0},
    {"CtrlCTyped", "\x03", 0, SIGINT},
    {"CtrlBackslashTyped", "\x1c", 0, SIGQUIT},
    {"SIGINT", nullptr, SIGINT, SIGINT},
    {"SIGTERM", nullptr, SIGTERM, SIGTERM},
    {"SIGHUP", nullptr, SIGHUP, SIGHUP},
    {"SIGQUIT", nullptr, SIGQUIT, SIGQUIT},
    {"SIGPIPE", nullptr, SIGPIPE, SIGPIPE},
    {"SIGALRM", nullptr, SIGALRM, SIGALRM},
    {"SIGUSR1", nullptr, SIGUSR1, SIGUSR1},
    {"SIGUSR2", nullptr, SIGUSR2, SIGUSR2},
    {"SIGVTALRM", nullptr, SIGVTALRM, SIGVTALRM},
    {"SIGPROF", nullptr, SIGPROF, SIGPROF},
    {"SIGXCPU", nullptr, SIGXCPU, SIGXCPU},
    {"SIGXFSZ", nullptr, SIGXFSZ, SIGXFSZ},
    {"SIGIO", nullptr, SIGIO, SIGIO},
    {"SIGPWR", nullptr, SIGPWR, SIGPWR},
    {"SIGSTKFLT", nullptr, SIGSTKFLT, SIGSTKFLT},
    {"SIGSEGV", nullptr, SIGSEGV, SIGSEGV},
    {"SIGABRT", nullptr, SIGABRT, SIGABRT},
    {"SIGBUS", nullptr, SIGBUS, SIGBUS},
    {"SIGFPE", nullptr, SIGFPE, SIGFPE},
    {"SIGILL", nullptr, SIGILL, SIGILL},
    {"SIGTRAP", nullptr, SIGTRAP, SIGTRAP},
    {"SIGSYS", nullptr, SIGSYS, SIGSYS},
    {"SIGRTMIN", nullptr, SIGRTMIN, SIGRTMIN},
    {"SIGRTMINPlus1", nullptr, SIGRTMIN + 1, SIGRTMIN + 1},
    {"SIGRTBetween", nullptr, realTimeMiddle, realTimeMiddle},
    {"SIGRTMAXMinus1", nullptr, SIGRTMAX - 1, SIGRTMAX - 1},
    {"SIGRTMAX", nullptr, SIGRTMAX, SIGRTMAX},
};

INSTANTIATE_TEST_SUITE_P(Ways, WayOutOfTheGame, ::testing::ValuesIn(waysOut),
                         [](const ::testing::TestParamInfo<WayOut>& info) {
                             return std::string(info.param.name);
                         });

// A terminal that takes no output (a frozen emulator, a stalled link: its output stopped) holds
// no way out up: the signal ends the game, of that signal, with the key terminal's modes
// back, whether the game waits for a key or is in the middle of a frame the terminal does not
// take. The hand-back cannot reach such a terminal then: it reaches it once it takes output
// again, before whatever the shell writes next, so that the shell's text is in the terminal's
// own colours with the cursor shown. It is tried for a moment only, so that the shell's prompt
// comes back at once: well within a second, however busy the machine, where a hand-back tried
// for seconds would keep the player waiting that long.
const milliseconds promptBackWithin{1000};

struct Stalled {
    const char* name;
    bool midFrame;      // an arrow typed first, whose frame the terminal does not take
    const char* typed;  // the signal's key, or nullptr
    int sent;           // a signal sent with kill(), or 0
    int diesOf;
};

void PrintTo(const Stalled& s, std::ostream* os) { *os << s.name; }

class OutputStopped : public ::testing::TestWithParam<Stalled> {};

TEST_P(OutputStopped, TheSignalStillEndsTheGameWithTheModesBack) {
    const Stalled& c = GetParam();
    PtySession run(gameLaunch(quietClock()));
    ASSERT_TRUE(run.start()) << run.error();
    ASSERT_TRUE(run.waitIdle()) << run.why();
    run.holdOutput(true);
    spoilCursorAndColours(run.screen());
    if (c.midFrame) {
        // Idle again once the arrow is read and its frame waits for the terminal.
        run.send(keys::right);
        ASSERT_TRUE(run.waitIdle()) << run.why();
    }
    const auto signalled = PtySession::Clock::now();
    if (c.typed) run.send(c.typed, false);
    if (c.sent) kill(run.pid(), c.sent);
    const bool ended = run.waitExit();
    const auto endedAfter =
        std::chrono::duration_cast<std::chrono::milliseconds>(PtySession::Clock::now() - signalled);
    run.holdOutput(false);
    ASSERT_TRUE(ended) << run.why();
    EXPECT_TRUE(WIFSIGNALED(run.waitStatus()) && WTERMSIG(run.waitStatus()) == c.diesOf)
        << run.describeStatus() << ", not " << strsignal(c.diesOf);
    EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "");
    EXPECT_LT(endedAfter, promptBackWithin)
        << "the game ended " << endedAfter.count() << " ms after the signal";
    EXPECT_TRUE(run.waitForEvenAfterExit([](const VtermScreen& s) { return s.cursorVisible(); }))
        << run.why();
    EXPECT_EQ(coloursOfTextFromNowOn(run.screen()), "default/default");
    // For the record (the XML report): how long the way out took, the terminal taking nothing.
    RecordProperty("ended_after_ms", (int)endedAfter.count());
}

INSTANTIATE_TEST_SUITE_P(
    Signals, OutputStopped,
    ::testing::Values(Stalled{"SigtermWaitingForAKey", false, nullptr, SIGTERM, SIGTERM},
                      Stalled{"SigtermMidFrame", true, nullptr, SIGTERM, SIGTERM},
                      Stalled{"SighupMidFrame", true, nullptr, SIGHUP, SIGHUP},
                      Stalled{"CtrlCMidFrame", true, "\x03", 0, SIGINT},
                      Stalled{"Sigusr1MidFrame", true, nullptr, SIGUSR1, SIGUSR1},
                      Stalled{"SigsegvMidFrame", true, nullptr, SIGSEGV, SIGSEGV}),
    [](const ::testing::TestParamInfo<Stalled>& info) { return std::string(info.param.name); });

// A terminal that reads none of what it is sent, once it holds no more, leaves the game asleep
// in a write (or waiting for room to write): the signal cuts it short and ends the game. What
// the terminal holds back of a frame is thrown away, so that the hand-back is the last it gets.
// A pseudo-terminal holds some 12 to 20 KiB, as the kernel's timing has it: the player is moved
// right and left (some 15 bytes a frame), one key at a time so that each is a frame of its own
// (keys typed together make one frame of them all), until the terminal takes no more. Each move
// has a deadline of its own: on a busy machine, with the sanitizers, the moves together can take
// longer than any one wait should.
const int mostMoves = 10000;

TEST(WaysOut, ASignalEndsAWriteTheTerminalDoesNotRead) {
    PtySession run(gameLaunch(quietClock()));
    ASSERT_TRUE(run.start()) << run.error();
    ASSERT_TRUE(run.waitIdle()) << run.why();
    spoilCursorAndColours(run.screen());
    // Not read from here on, until the game has ended.
    int moves = 0;
    IoCounters io;
    while (!waitsToWrite(run.pid()) && moves < mostMoves) {
        ASSERT_TRUE(run.io(&io)) << run.why();
        const unsigned long long readBefore = io.rchar;
        run.send(moves++ % 2 == 0 ? "M" : "K");
        // Taken, and its frame written or waiting to be: the game asleep again.
        const auto moveDeadline = PtySession::Clock::now() + patience;
        while (!waitsToWrite(run.pid()) &&
               !(run.io(&io) && io.rchar > readBefore && waitsForInput(run.pid()))) {
            ASSERT_LT(PtySession::Clock::now(), moveDeadline)
                << "move " << moves << " was neither taken nor held up in a write";
            usleep(200);
        }
    }
    ASSERT_TRUE(waitsToWrite(run.pid()))
        << "the game did not wait to write after " << moves << " moves";
    kill(run.pid(), SIGTERM);
    const auto deadline = PtySession::Clock::now() + patience;
    // Ended (a zombie, not yet reaped) with nothing of its output read yet.
    auto ended = [&] {
        std::vector<std::string> stat = statFields(procPath(run.pid(), "stat"));
        return !stat.empty() && stat[0] == "Z";
    };
    while (!ended() && PtySession::Clock::now() < deadline) usleep(1000);
    ASSERT_TRUE(ended()) << "the game did not end";
    ASSERT_TRUE(run.waitExit()) << run.why();
    EXPECT_TRUE(WIFSIGNALED(run.waitStatus()) && WTERMSIG(run.waitStatus()) == SIGTERM)
        << run.describeStatus();
    EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "");
    EXPECT_TRUE(endsWith(run.transcript(), showCursor));
    EXPECT_TRUE(run.screen().cursorVisible());
    EXPECT_EQ(coloursOfTextFromNowOn(run.screen()), "default/default");
}

// Whoever starts the game with a signal ignored (nohup, a shell running it in the background,
// a shell without job control) keeps it ignored: those keys and signals leave the game playing.
// As a job of a shell, so that a Ctrl+Z the game took would stop it.
TEST(WaysOut, SignalsIgnoredAtTheStartStayIgnored) {
    Launch l = gameAsJob(quietClock());
    l.ignored = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGTSTP};
    PtySession run(l);
    pid_t game = -1;
    ASSERT_TRUE(jobPlaying(run, &game));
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
