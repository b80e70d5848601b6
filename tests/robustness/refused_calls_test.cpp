// A terminal, or a system, that refuses what the host needs to set itself up: the program says
// in one line what failed, ends with status 1, has sent the terminal nothing and leaves its
// modes as they were. The refusals are made by a library of the tests' own, preloaded
// (refusing_terminal.cpp).
#include <errno.h>
#include <string.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "environment.h"
#include "game_launch.h"
#include "pty_session.h"

namespace {

struct Refusal {
    const char* name;
    const char* refused;  // REFUSE, for the preloaded library
    std::string said;     // standard error, whole
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.refused; }

class RefusedCall : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusedCall, IsSaidInOneLineAndTheTerminalIsAsItWas) {
    Launch l = gameLaunch();
    l.env.push_back(appendedTo("LD_PRELOAD", REFUSING_TERMINAL));
    // A sanitizer build wants its runtime loaded first; the preloaded library is.
    l.env.push_back(appendedTo("ASAN_OPTIONS", "verify_asan_link_order=0"));
    l.env.push_back(std::string("REFUSE=") + GetParam().refused);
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
        Refusal{"SignalHandlersRefused", "sigaction",
                std::string("dotgold: cannot handle the terminal's signals: ") + strerror(EINVAL) +
                    "\n"},
        Refusal{"PipeFlagsRefused", "fcntl",
                std::string("dotgold: cannot set up the signal wake-up pipe: ") + strerror(EINVAL) +
                    "\n"}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

}  // namespace
