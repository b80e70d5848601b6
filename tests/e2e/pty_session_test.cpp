// The harness itself, on programs whose behaviour is known: a wrong answer here would make every
// game test meaningless.
#include <errno.h>
#include <signal.h>

#include <gtest/gtest.h>

#include "pty_session.h"

namespace {

Launch shell(const std::string& script) {
    Launch l;
    l.argv = {"/bin/sh", "-c", script};
    return l;
}

TEST(PtySession, TheProgramsTerminalIsThePtyOfTheChosenSize) {
    PtySession s(shell("stty size </dev/tty"));
    ASSERT_TRUE(s.start()) << s.error();
    EXPECT_TRUE(s.waitFor([](const VtermScreen& v) { return v.text(0, 0) == "25 80"; }))
        << s.error();
    ASSERT_TRUE(s.waitExit()) << s.error();
    EXPECT_EQ(s.describeStatus(), "exit 0");
}

struct Ending {
    const char* name;
    const char* script;
    const char* status;
    bool modesChange;
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name << " (" << e.script << ")"; }

class ProgramEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(ProgramEnding, ReportsTheExitStatusAndAnyChangeOfTheTerminalModes) {
    const Ending& e = GetParam();
    PtySession s(shell(e.script));
    ASSERT_TRUE(s.start()) << s.error();
    ASSERT_TRUE(s.waitExit()) << s.error();
    EXPECT_EQ(s.describeStatus(), e.status);
    EXPECT_EQ(modesDifference(s.modesBefore(), s.modesNow()).empty(), !e.modesChange);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ProgramEnding,
    ::testing::Values(Ending{"Exit0", "exit 0", "exit 0", false},
                      Ending{"Exit3RawMode", "stty raw -echo; exit 3", "exit 3", true},
                      Ending{"KilledBySigterm", "kill -TERM $$", "signal 15", false}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// Idle means: everything typed has been taken and answered, so the screen can be read at once
// with no waiting for a particular text.
TEST(PtySession, IdleComesOnlyOnceTheInputIsAnsweredAndTheProgramWaitsForMore) {
    PtySession s(shell("sleep 0.2; echo ready; exec cat"));
    ASSERT_TRUE(s.start()) << s.error();
    ASSERT_TRUE(s.waitIdle()) << s.error();
    EXPECT_EQ(s.screen().text(0, 0), "ready");
    for (int i = 1; i <= 10; ++i) {
        std::string line = "line " + std::to_string(i);
        s.send(line + "\n");
        ASSERT_TRUE(s.waitIdle()) << s.error();
        // The terminal's echo of the line, then cat's copy of it.
        EXPECT_EQ(s.screen().text(0, 2 * i - 1), line);
        EXPECT_EQ(s.screen().text(0, 2 * i), line);
    }
}

// Every thread counts: a program whose other thread waits on a condition with no time limit
// waits for a key; one whose other thread sleeps on a timer will wake by itself.
TEST(PtySession, IdleComesWhenEveryThreadWaitsWithNoTimeLimit) {
    Launch untimed;
    untimed.argv = {WAITING_THREADS, "untimed"};
    PtySession s(untimed);
    ASSERT_TRUE(s.start()) << s.error();
    ASSERT_TRUE(s.waitIdle()) << s.why();
    EXPECT_EQ(s.screen().text(0, 0), "ready");
    s.send("x\n");
    ASSERT_TRUE(s.waitIdle()) << s.why();
    // The terminal's echo of the line, then the program's copy of it.
    EXPECT_EQ(s.screen().text(0, 1), "x");
    EXPECT_EQ(s.screen().text(0, 2), "x");

    Launch timed;
    timed.argv = {WAITING_THREADS, "timed"};
    PtySession t(timed);
    ASSERT_TRUE(t.start()) << t.error();
    ASSERT_TRUE(t.waitFor([](const VtermScreen& v) { return v.text(0, 0) == "ready"; })) << t.why();
    EXPECT_FALSE(t.waitIdle(std::chrono::milliseconds(300)));
    EXPECT_TRUE(t.running());
}

// A wrapper that forks waits for its child, not for input: the program under test is the child.
TEST(PtySession, WatchesTheOnlyChildWhenToldTheProgramIsOne) {
    Launch wrapped = shell("cat; exit 4");
    wrapped.programDepth = 1;
    PtySession s(wrapped);
    ASSERT_TRUE(s.start()) << s.error();
    ASSERT_TRUE(s.waitIdle()) << s.why();
    EXPECT_NE(s.programUnderTest(), s.pid());
    s.send("line\n");
    ASSERT_TRUE(s.waitIdle()) << s.why();
    EXPECT_EQ(s.screen().text(0, 1), "line");  // cat's copy, below the terminal's echo
    s.send("\x04");  // the end of cat's input: the shell goes on to its exit
    ASSERT_TRUE(s.waitExit()) << s.why();
    EXPECT_EQ(s.describeStatus(), "exit 4");

    // Watched itself, the shell never waits for input.
    PtySession itself(shell("cat; exit 4"));
    ASSERT_TRUE(itself.start()) << itself.error();
    EXPECT_FALSE(itself.waitIdle(std::chrono::milliseconds(300)));
}

// A program asleep on a timer will wake by itself: it is not waiting for a key. Whatever state
// the program is in at the end of a test, it does not outlive the session.
TEST(PtySession, ATimedWaitIsNotIdleAndTheProgramDiesWithTheSession) {
    pid_t pid;
    {
        PtySession s(shell("exec sleep 30"));
        ASSERT_TRUE(s.start()) << s.error();
        EXPECT_FALSE(s.waitIdle(std::chrono::milliseconds(300)));
        EXPECT_TRUE(s.running());
        pid = s.pid();
    }
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

}  // namespace
