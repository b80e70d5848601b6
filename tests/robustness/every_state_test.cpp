// An ending signal ends the game in every state it can be in, as a job of a shell (job_host):
// the game dies of that signal, the shell gets back the terminal's modes as they were before the
// game and, where the game had drawn, the cursor shown and the terminal's own colours, once the
// terminal takes output. How long the way out took, from the signal to the shell's return, is
// in the XML report.
#include <signal.h>
#include <string.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <tuple>

#include "characters.h"
#include "runs.h"
#include "terminal_keys.h"
#include "waiting_for_input.h"
#include "width_question.h"

namespace {

const char* const stoppedNotice = "[job stopped]";

// Moves right and left, one key each, on a field where neither collects anything: each a pass
// of the game that prints its status texts.
std::string movesRightAndLeft(int pairs) {
    std::string moves;
    for (int i = 0; i < pairs; ++i) moves += "MK";
    return moves;
}

struct State {
    const char* name;
    std::function<Launch()> launch;
    // Brings the game there; *game: its pid.
    std::function<::testing::AssertionResult(PtySession&, pid_t* game)> reach;
    // Stopped: nothing runs in it until it is continued, so the signal is followed by SIGCONT,
    // as a shell's kill sends it to a stopped job.
    bool stopped;
    // The game has drawn on the terminal since it last handed it back: the way out hands it back
    // again.
    bool drawn;
    // What the terminal or the pipe's reader does again once the game has ended.
    std::function<void(PtySession&)> afterwards;
};

void PrintTo(const State& s, std::ostream* os) { *os << s.name; }

::testing::AssertionResult settled(PtySession& run, pid_t* game) {
    if (!run.waitFor([&](const VtermScreen&) {
            *game = run.programUnderTest();
            return *game > 0 && isStoppedOrWaiting(*game);
        }))
        return ::testing::AssertionFailure() << run.why();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult stoppedByCtrlZ(PtySession& run, pid_t* game) {
    ::testing::AssertionResult playing = jobPlaying(run, game);
    if (!playing) return playing;
    run.send("\x1a", false);
    if (!run.waitFor([&](const VtermScreen& s) {
            return s.text(0, 0) == stoppedNotice && isStopped(*game);
        }))
        return ::testing::AssertionFailure() << run.why();
    return ::testing::AssertionSuccess();
}

const State states[] = {
    {"StartedInTheBackground", [] { return gameAsBackgroundJob(quietClock()); },
     [](PtySession& run, pid_t* game) {
         if (!run.start()) return ::testing::AssertionFailure() << run.error();
         return settled(run, game);
     },
     false, false, nullptr},
    {"WaitingForAKey", [] { return gameAsJob(quietClock()); }, jobPlaying, false, true, nullptr},
    {"WritingAFrame", [] { return gameAsJob(quietClock()); },
     [](PtySession& run, pid_t* game) {
         ::testing::AssertionResult playing = jobPlaying(run, game);
         if (!playing) return playing;
         run.holdOutput(true);
         // Idle again once the arrow is read and its frame waits for the terminal.
         run.send(keys::right);
         if (!run.waitIdle()) return ::testing::AssertionFailure() << run.why();
         return ::testing::AssertionSuccess();
     },
     false, true, [](PtySession& run) { run.holdOutput(false); }},
    {"WritingPrintedTextTheReaderStalled",
     [] {
         Launch l = gameAsJob(quietClock());
         l.output = Output::pipe;
         return l;
     },
     [](PtySession& run, pid_t* game) {
         if (!run.start()) return ::testing::AssertionFailure() << run.error();
         if (!run.waitFor([&](const VtermScreen&) {
                 *game = run.programUnderTest();
                 return *game > 0 && waitsForInput(*game);
             }))
             return ::testing::AssertionFailure() << run.why();
         run.stallPipe(true);
         // More than the pipe holds: the game waits for the reader, or takes every key.
         run.send(movesRightAndLeft(750));
         const auto end = PtySession::Clock::now() + patience;
         while (PtySession::Clock::now() < end)
             if (waitsToWrite(*game) || run.waitIdle(milliseconds(100)))
                 return ::testing::AssertionSuccess();
         return ::testing::AssertionFailure() << "neither waits to write nor for a key";
     },
     false, false, [](PtySession& run) { run.stallPipe(false); }},
    {"StoppedByCtrlZ", [] { return gameAsJob(quietClock()); }, stoppedByCtrlZ, true, false,
     nullptr},
    {"ContinuedInTheBackground", [] { return gameAsJob(quietClock()); },
     [](PtySession& run, pid_t* game) {
         ::testing::AssertionResult stopped = stoppedByCtrlZ(run, game);
         if (!stopped) return stopped;
         run.send("bg\r", false);
         if (!run.waitFor([&](const VtermScreen&) {
                 return run.transcript().find("[job continues in the background]") !=
                        std::string::npos;
             }))
             return ::testing::AssertionFailure() << run.why();
         return settled(run, game);
     },
     false, false, nullptr},
};

struct Ending {
    const char* name;
    int signal;
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

const Ending endings[] = {
    {"Sigterm", SIGTERM}, {"Sighup", SIGHUP}, {"Sigint", SIGINT}, {"Sigquit", SIGQUIT}};

class EveryState : public ::testing::TestWithParam<std::tuple<State, Ending>> {};

TEST_P(EveryState, AnEndingSignalEndsTheGameAndTheShellHasItsTerminal) {
    const State& state = std::get<0>(GetParam());
    const int signalNumber = std::get<1>(GetParam()).signal;
    PtySession run(state.launch());
    pid_t game = -1;
    ASSERT_TRUE(state.reach(run, &game));
    spoilCursorAndColours(run.screen());

    const auto signalled = PtySession::Clock::now();
    kill(game, signalNumber);
    if (state.stopped) kill(game, SIGCONT);
    const bool ended = run.waitExit();
    const auto endedAfter =
        std::chrono::duration_cast<std::chrono::milliseconds>(PtySession::Clock::now() - signalled);
    if (state.afterwards) state.afterwards(run);
    ASSERT_TRUE(ended) << run.why();
    // job_host's status for a job that a signal ended.
    EXPECT_EQ(run.describeStatus(), "exit " + std::to_string(128 + signalNumber))
        << "not " << strsignal(signalNumber);
    EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "");
    if (state.drawn) {
        EXPECT_TRUE(run.waitForEvenAfterExit([](const VtermScreen& s) {
            return s.cursorVisible();
        })) << run.why();
        EXPECT_EQ(coloursOfTextFromNowOn(run.screen()), "default/default");
    }
    RecordProperty("ended_after_ms", (int)endedAfter.count());
}

INSTANTIATE_TEST_SUITE_P(States, EveryState,
                         ::testing::Combine(::testing::ValuesIn(states),
                                            ::testing::ValuesIn(endings)),
                         [](const ::testing::TestParamInfo<std::tuple<State, Ending>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    std::get<1>(info.param).name;
                         });

// A signal while the game waits for the terminal to answer its question at start (how wide it
// draws ambiguous-width characters) ends it with the line the question printed on blank again.
// The wait is short (widthAnswerWait), and the signal is sent as soon as the question reaches
// the terminal; a run where the game has stopped waiting by itself first (it has drawn its
// field) is run again.
class AskingTheWidth : public ::testing::TestWithParam<Ending> {};

TEST_P(AskingTheWidth, ASignalLeavesTheLineClean) {
    const int signalNumber = GetParam().signal;
    for (int attempt = 1; attempt <= 20; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        Launch l = gameAsJob(quietClock());
        l.answers = Answers::none;
        PtySession run(l);
        ASSERT_TRUE(run.start()) << run.error();
        ASSERT_TRUE(run.waitFor([&](const VtermScreen&) {
            return run.transcript().find(widthQuestion) != std::string::npos;
        })) << run.why();
        spoilCursorAndColours(run.screen());
        kill(run.programUnderTest(), signalNumber);
        ASSERT_TRUE(run.waitExit()) << run.why();
        if (run.transcript().find("Have gold") != std::string::npos) continue;
        EXPECT_EQ(run.describeStatus(), "exit " + std::to_string(128 + signalNumber));
        EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "");
        EXPECT_NE(run.screen().codePoint(0, 0), shadeGlyph) << run.why();
        EXPECT_TRUE(run.screen().cursorVisible());
        EXPECT_EQ(coloursOfTextFromNowOn(run.screen()), "default/default");
        return;
    }
    GTEST_SKIP() << "the game had always stopped waiting for the answer before the signal came";
}

INSTANTIATE_TEST_SUITE_P(Endings, AskingTheWidth, ::testing::ValuesIn(endings),
                         [](const ::testing::TestParamInfo<Ending>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
