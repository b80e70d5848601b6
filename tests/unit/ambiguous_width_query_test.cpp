// The question at start, whether the terminal draws ambiguous-width characters wide, against a
// terminal of script: what it answers, when, in what pieces, with which keys around it.
#include "terminal/ambiguous_width_query.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using console_host::InputWait;
using console_host::KeyDecoder;
using console_host::KeyQueue;
using console_host::TerminalPort;
using Codes = std::vector<int>;

const int X = 224;  // prefix of the keys that Windows reports as extended

// What comes from the terminal at a time after the question: bytes, a signal, or its end.
struct Arrival {
    long long atMs;
    enum Kind { bytes, signal, closed } kind;
    std::string data;
};

// A terminal whose answers come as the script says, on a clock of its own that a wait moves on.
class ScriptedTerminal final : public TerminalPort {
public:
    explicit ScriptedTerminal(std::vector<Arrival> script) : script_(std::move(script)) {}

    bool write(const char* bytes, size_t count) override {
        sent.append(bytes, count);
        return true;
    }
    InputWait waitForInput(uint8_t* bytes, size_t capacity, size_t* count, int timeoutMs) override {
        *count = 0;
        if (timeoutMs < 0 || timeoutMs > console_host::ambiguousWidthWaitMs) badWait = true;
        if (next_ == script_.size() || script_[next_].atMs > now_ + timeoutMs) {
            now_ += timeoutMs;
            return InputWait::Timeout;
        }
        Arrival& a = script_[next_];
        if (a.atMs > now_) now_ = a.atMs;
        if (a.kind == Arrival::closed) return InputWait::Closed;
        if (a.kind == Arrival::signal) {
            ++next_;
            return InputWait::Signal;
        }
        size_t n = std::min(capacity, a.data.size());
        std::copy(a.data.begin(), a.data.begin() + (long)n, bytes);
        *count = n;
        a.data.erase(0, n);
        if (a.data.empty()) ++next_;
        return InputWait::Input;
    }
    long long nowMs() override { return now_; }
    // The question's own signals and a lost terminal are the main flow's, never the question's.
    void serviceEvents() override { ADD_FAILURE() << "events served during the question"; }
    [[noreturn]] void lost() override { throw std::logic_error("terminal lost in the question"); }

    // What has not arrived by the end of the question, as it comes later.
    std::string rest() const {
        std::string bytes;
        for (size_t i = next_; i < script_.size(); ++i) bytes += script_[i].data;
        return bytes;
    }

    std::string sent;
    bool badWait = false;

private:
    std::vector<Arrival> script_;
    size_t next_ = 0;
    long long now_ = 0;
};

Arrival at(long long ms, std::string bytes) { return {ms, Arrival::bytes, std::move(bytes)}; }

struct Case {
    const char* name;
    std::vector<Arrival> script;
    bool wide;
    Codes keys;          // the codes the program reads, the question over
    long long waitedMs;  // how long the question took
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
    {"SignalMeanwhile", {{1, Arrival::signal, ""}, at(5, "\x1b[5;3R")}, true, {}, 5},
    {"TerminalGone", {{4, Arrival::closed, ""}}, false, {}, 4},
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
    EXPECT_EQ(console_host::askAmbiguousWide(terminal, decoder, queue), c.wide);
    EXPECT_EQ(terminal.nowMs(), c.waitedMs) << "time the question took";
    EXPECT_FALSE(terminal.badWait) << "a wait longer than the question's bound";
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
    struct Gone final : TerminalPort {
        bool write(const char*, size_t) override { return false; }
        InputWait waitForInput(uint8_t*, size_t, size_t* count, int) override {
            *count = 0;
            ++reads;
            return InputWait::Timeout;
        }
        long long nowMs() override { return 0; }
        void serviceEvents() override {}
        [[noreturn]] void lost() override { throw std::logic_error("lost"); }
        int reads = 0;
    } gone;
    KeyDecoder decoder;
    KeyQueue queue;
    EXPECT_FALSE(console_host::askAmbiguousWide(gone, decoder, queue));
    EXPECT_EQ(gone.reads, 0);
}

}  // namespace
