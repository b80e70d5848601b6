// The question at start, whether the terminal draws ambiguous-width characters wide, against a
// terminal of script: what it answers, when, in what pieces, with which keys around it.
#include "terminal/ambiguous_width_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scripted_terminal.h"

namespace {

using console_host::InputWait;
using console_host::KeyDecoder;
using console_host::KeyQueue;
using Arrival = ScriptedTerminal::Arrival;
using Codes = std::vector<int>;

const int X = 224;  // prefix of the keys that Windows reports as extended

Arrival at(long long ms, std::string bytes) { return {ms, InputWait::Input, std::move(bytes)}; }

// Every wait of the question within its bound.
bool waitsWithinTheBound(const std::vector<std::string>& log) {
    for (const std::string& entry : log) {
        if (entry.rfind("wait ", 0) != 0) continue;
        int ms = std::stoi(entry.substr(5));
        if (ms < 0 || ms > console_host::ambiguousWidthWaitMs) return false;
    }
    return true;
}

struct Case {
    const char* name;
    std::vector<Arrival> script;
    bool wide;
    Codes keys;          // the codes the program reads, the question over
    long long waitedMs;  // how long the question took
    bool repaintOwed = false;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case cases[] = {
    {"NarrowAnswer", {at(2, "\x1b[7;2R")}, false, {}, 2},
    {"WideAnswer", {at(2, "\x1b[7;3R")}, true, {}, 2},
    // Row 1 gives the form of a modified F3 (Shift+F3 is ESC [ 1 ; 2 R): no key either.
    {"NarrowAnswerOnTheTopRow", {at(1, "\x1b[1;2R")}, false, {}, 1},
    {"WideAnswerOnTheTopRow", {at(1, "\x1b[1;3R")}, true, {}, 1},
    {"NoAnswer", {}, false, {}, console_host::ambiguousWidthWaitMs},
    // A terminal over a network answers within its round trip: a slow link's still counts.
    {"AnswerAfterAHundredMilliseconds", {at(100, "\x1b[7;3R")}, true, {}, 100},
    {"AnswerInPieces", {at(1, "\x1b["), at(3, "12;"), at(4, "3"), at(9, "R")}, true, {}, 9},
    {"KeysBeforeAndAfter",
     {at(1, "a"), at(2, "\x1b[A"), at(3, "\x1b[5;3Rb\r")},
     true,
     {'a', X, 'H', 'b', 13},
     3},
    {"AnswerCutAfterItsEscape", {at(1, "x\x1b"), at(2, "[5;2R\x1b[B")}, false, {'x', X, 'P'}, 2},
    // Printed as three characters (a terminal that does not take UTF-8 after all): not wide.
    {"ThreeCellsAreNotWide", {at(1, "\x1b[5;4R")}, false, {}, 1},
    {"SignalMeanwhile", {{1, InputWait::Interrupted, ""}, at(5, "\x1b[5;3R")}, true, {}, 5},
    // A resize meanwhile: the picture is drawn anew after the question, not lost in it.
    {"ResizedMeanwhile", {{1, InputWait::Repaint, ""}, at(5, "\x1b[5;3R")}, true, {}, 5, true},
    {"TerminalGone", {{4, InputWait::Closed, ""}}, false, {}, 4},
    // Too late to count; when it does come, it is no key.
    {"AnswerTooLate",
     {at(1, "q"), at(console_host::ambiguousWidthWaitMs + 50, "\x1b[1;3Rz")},
     false,
     {'q', 'z'},
     console_host::ambiguousWidthWaitMs},
};

class Question : public testing::TestWithParam<Case> {};

TEST_P(Question, AnswerKeysAndTheTerminalLeftAsItWas) {
    const Case& c = GetParam();
    ScriptedTerminal terminal(c.script);
    KeyDecoder decoder;
    KeyQueue queue;
    bool repaintOwed = false;
    EXPECT_EQ(console_host::askAmbiguousWide(terminal, decoder, queue, &repaintOwed), c.wide);
    EXPECT_EQ(repaintOwed, c.repaintOwed);
    EXPECT_EQ(terminal.nowMs(), c.waitedMs) << "time the question took";
    EXPECT_TRUE(waitsWithinTheBound(terminal.log)) << "a wait longer than the question's bound";
    // The question, then the row start blanked again, whatever came back.
    EXPECT_EQ(terminal.sent, std::string("\r\xe2\x96\x93\x1b[6n") + "\r  \r");

    std::string later = terminal.rest();
    decoder.feed(reinterpret_cast<const uint8_t*>(later.data()), later.size(), queue);
    Codes keys;
    while (!queue.empty()) keys.push_back(queue.pop());
    EXPECT_EQ(keys, c.keys);
}

INSTANTIATE_TEST_SUITE_P(Terminals, Question, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// A terminal that takes nothing is not asked, nor waited for.
TEST(Question, TerminalThatTakesNothingIsNotWaitedFor) {
    ScriptedTerminal gone({at(1, "\x1b[5;3R")});
    gone.takesOutput = false;
    KeyDecoder decoder;
    KeyQueue queue;
    bool repaintOwed = false;
    EXPECT_FALSE(console_host::askAmbiguousWide(gone, decoder, queue, &repaintOwed));
    EXPECT_EQ(gone.log, std::vector<std::string>{"write 8"});
}

}  // namespace
