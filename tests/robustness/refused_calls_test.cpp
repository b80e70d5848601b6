// A terminal, or a system, that refuses what the host needs to set itself up: the program says
// in one line what failed, ends with status 1, has sent the terminal nothing and leaves its
// modes as they were. And one that misreports its session: the game still takes it for the
// terminal its picture goes to. The refusals are made by a library of the tests' own,
// preloaded (refusing_terminal.cpp).
#include <errno.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "environment.h"
#include "runs.h"
#include "status_texts.h"
#include "terminal_keys.h"

namespace {

// The game with the refusing library preloaded; its clock frozen at frozenAt where a test
// plays a field, the refusing library then preloaded beside the frozen clock's.
Launch refusingLaunch(const std::string& refused, std::optional<time_t> frozenAt = std::nullopt) {
    Launch l = gameLaunch(frozenAt);
    auto preload = std::find_if(l.env.begin(), l.env.end(), [](const std::string& e) {
        return e.rfind("LD_PRELOAD=", 0) == 0;
    });
    if (preload != l.env.end())
        *preload += std::string(":") + REFUSING_TERMINAL;
    else
        l.env.push_back(appendedTo("LD_PRELOAD", REFUSING_TERMINAL));
    // A sanitizer build wants its runtime loaded first; the preloaded library is.
    l.env.push_back(appendedTo("ASAN_OPTIONS", "verify_asan_link_order=0"));
    l.env.push_back("REFUSE=" + refused);
    return l;
}

struct Refusal {
    const char* name;
    std::string refused;  // REFUSE, for the preloaded library
    std::string said;     // standard error, whole
};

// A handler refused for this signal alone.
std::string handlerOf(int signalNumber) { return "sigaction:" + std::to_string(signalNumber); }
const std::string signalsRefused =
    std::string("dotgold: cannot handle the terminal's signals: ") + strerror(EINVAL) + "\n";

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.refused; }

class RefusedCall : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedCall, IsSaidInOneLineAndTheTerminalIsAsItWas) {
    Launch l = refusingLaunch(GetParam().refused);
    l.errorsToPipe = true;
    PtySession run(l);
    ASSERT_TRUE(run.start()) << run.error();
    ASSERT_TRUE(run.waitExit()) << run.why();
    EXPECT_TRUE(WIFEXITED(run.waitStatus()) && WEXITSTATUS(run.waitStatus()) == 1)
        << run.describeStatus();
    EXPECT_EQ(run.errors(), GetParam().said);
    EXPECT_EQ(run.transcript(), "") << "the terminal was written to";
    EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Calls, RefusedCall,
    ::testing::Values(
        Refusal{"ModesRefused", "tcsetattr",
                std::string("dotgold: cannot set the terminal's modes: ") + strerror(EIO) + "\n"},
        Refusal{"RawModeNotTaken", "raw", "dotgold: cannot set the terminal's modes\n"},
        Refusal{"SignalHandlersRefused", "sigaction", signalsRefused},
        // One of each kind of handler: an ending signal's, a crash's, the suspend key's, and
        // those of a continue and of a new size.
        Refusal{"EndingSignalHandlerRefused", handlerOf(SIGUSR1), signalsRefused},
        Refusal{"CrashHandlerRefused", handlerOf(SIGSEGV), signalsRefused},
        Refusal{"SuspendHandlerRefused", handlerOf(SIGTSTP), signalsRefused},
        Refusal{"ContinueHandlerRefused", handlerOf(SIGCONT), signalsRefused},
        Refusal{"ResizeHandlerRefused", handlerOf(SIGWINCH), signalsRefused},
        Refusal{"PipeFlagsRefused", "fcntl",
                std::string("dotgold: cannot set up the signal wake-up pipe: ") + strerror(EINVAL) +
                    "\n"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

// A real-time signal whose handler is refused is one the runtime keeps for itself, as
// valgrind keeps SIGRTMAX: it is passed over, and the game plays.
TEST(RefusedRealTimeHandler, IsPassedOver) {
    PtySession run(refusingLaunch(handlerOf(SIGRTMAX)));
    ASSERT_TRUE(run.start()) << run.error();
    ASSERT_TRUE(run.waitIdle()) << run.why();
    run.send(keys::escape);
    ASSERT_TRUE(run.waitExit()) << run.why();
    EXPECT_EQ(run.describeStatus(), "exit 0");
    EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "");
}

// Standard output and the keys' /dev/tty are one terminal, whatever session it reports: raw
// mode stays on it (an arrow moves at once, Enter comes as 13 and lists the dots), with no
// output processing, and its modes come back at the end.
TEST(WrongSession, TheSameTerminalIsStillRecognised) {
    // A field where the move collects nothing: the listing comes at once.
    PtySession run(refusingLaunch("tcgetsid", quietClock()));
    ASSERT_TRUE(run.start()) << run.error();
    ASSERT_TRUE(run.waitIdle()) << run.why();
    termios playing = run.keyModesNow();
    EXPECT_EQ(playing.c_lflag & (ICANON | ECHO), 0u) << "line mode or echo while playing";
    EXPECT_EQ(playing.c_iflag & ICRNL, 0u) << "Enter would come as a line feed";
    EXPECT_EQ(playing.c_oflag & OPOST, 0u) << "output processing while playing";
    run.send(keys::right + keys::enter);
    ASSERT_TRUE(run.waitIdle()) << run.why();
    const PlacedText firstLine = listing(placementsAt(quietClock()))[0];
    EXPECT_EQ(run.screen().text(firstLine.at.x - 1, firstLine.at.y - 1), firstLine.text)
        << run.why();
    run.send(keys::escape);
    ASSERT_TRUE(run.waitExit()) << run.why();
    EXPECT_EQ(run.describeStatus(), "exit 0");
    EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "");
}

}  // namespace
