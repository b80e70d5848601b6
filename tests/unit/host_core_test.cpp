// The host's own logic on a terminal, over a scripted terminal: what it writes, and how long it
// asks to wait, for each read of a key.
#include "core/host_core.h"
#include "terminal/terminal_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

using console_host::InputWait;

// What the terminal answers to each wait, in turn: key bytes, or the wait's end without any.
struct Answer {
    InputWait outcome;
    std::string bytes;
};

struct Lost {};

// The terminal as a script: the answers it gives, and a log of the calls it was made.
class ScriptedTerminal : public console_host::TerminalPort {
public:
    std::deque<Answer> answers;
    std::vector<std::string> log;     // "write N", "wait T", "events"
    std::vector<std::string> writes;  // the bytes of each write

    bool write(const char* bytes, size_t count) override {
        log.push_back("write " + std::to_string(count));
        writes.emplace_back(bytes, count);
        return true;
    }
    InputWait waitForInput(uint8_t* bytes, size_t capacity, size_t* count, int timeoutMs) override {
        log.push_back("wait " + std::to_string(timeoutMs));
        // A wait with no time limit and nothing left to answer would never end.
        if (answers.empty()) {
            if (timeoutMs < 0) throw Lost();
            return InputWait::Timeout;
        }
        Answer a = answers.front();
        answers.pop_front();
        *count = std::min(capacity, a.bytes.size());
        std::copy(a.bytes.begin(), a.bytes.begin() + *count, bytes);
        return a.outcome;
    }
    long long nowMs() override { return 0; }
    void serviceEvents() override { log.push_back("events"); }
    [[noreturn]] void lost() override { throw Lost(); }
};

struct Case {
    const char* name;
    std::vector<Answer> answers;
    int reads;  // keys read with _getch
    std::vector<int> codes;
    std::vector<std::string> log;
};

const std::string forever = "wait -1";
const std::string escapeWait = "wait " + std::to_string(console_host::escapeDelayMs);

const Case cases[] = {
    // The frame is shown before the wait; the arrow's second code needs no wait of its own.
    {"ArrowIsTwoReadsAfterOneFrame",
     {{InputWait::Input, "\x1b[C"}},
     2,
     {224, 'M'},
     {"events", "write 7", forever, "events", "events"}},
    // A lone ESC waits the escape delay, then is Escape; nothing new to draw meanwhile.
    {"LoneEscapeAfterTheDelay",
     {{InputWait::Input, "\x1b"}, {InputWait::Timeout, ""}},
     1,
     {27},
     {"events", "write 7", forever, "events", escapeWait, "events"}},
    // A signal ends a wait without keys: the events are served, and the wait begins again.
    {"SignalThenKey",
     {{InputWait::Signal, ""}, {InputWait::Input, "a"}},
     1,
     {'a'},
     {"events", "write 7", forever, "events", forever, "events"}},
};

class ReadKey : public ::testing::TestWithParam<Case> {};

TEST_P(ReadKey, WaitsAndDrawsAsTheScriptSays) {
    const Case& c = GetParam();
    ScriptedTerminal terminal;
    terminal.answers.assign(c.answers.begin(), c.answers.end());
    console_host::ScreenBuffer buffer(console_host::minimumWidth, console_host::minimumHeight);
    console_host::TerminalWindow window(console_host::TerminalAbilities(), terminal);
    console_host::HostCore core(window);
    core.setScreen(&buffer);
    // Something on the screen, so that the first frame is not empty.
    core.writeText("hi", 2);
    std::vector<int> codes;
    for (int i = 0; i < c.reads; ++i) codes.push_back(core.readKey());
    EXPECT_EQ(codes, c.codes);
    // The first frame's size is the renderer's business: only that there is one write.
    ASSERT_GE(terminal.log.size(), 2u);
    EXPECT_EQ(terminal.log[1].rfind("write ", 0), 0u);
    terminal.log[1] = "write 7";
    EXPECT_EQ(terminal.log, c.log);
}

INSTANTIATE_TEST_SUITE_P(Script, ReadKey, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

TEST(KeyWaiting, NeverWaitsAndDrawsNothing) {
    ScriptedTerminal terminal;
    console_host::ScreenBuffer buffer(console_host::minimumWidth, console_host::minimumHeight);
    console_host::TerminalWindow window(console_host::TerminalAbilities(), terminal);
    console_host::HostCore core(window);
    core.setScreen(&buffer);
    core.writeText("hi", 2);
    EXPECT_FALSE(core.keyWaiting());
    terminal.answers.push_back({InputWait::Input, "q"});
    EXPECT_TRUE(core.keyWaiting());
    EXPECT_EQ(core.readKey(), 'q');
    const std::vector<std::string> log = {"events", "wait 0", "events", "wait 0", "events"};
    EXPECT_EQ(terminal.log, log);
}

// The bell that printed text rang reaches the terminal with the next frame, once.
TEST(ReadKey, TheBellRingsWithTheNextFrameOnly) {
    ScriptedTerminal terminal;
    terminal.answers = {{InputWait::Input, "a"}, {InputWait::Input, "b"}};
    console_host::ScreenBuffer buffer(console_host::minimumWidth, console_host::minimumHeight);
    console_host::TerminalWindow window(console_host::TerminalAbilities(), terminal);
    console_host::HostCore core(window);
    core.setScreen(&buffer);
    core.writeText("hi\a", 3);
    EXPECT_EQ(core.readKey(), 'a');
    core.writeText("x", 1);
    EXPECT_EQ(core.readKey(), 'b');
    ASSERT_EQ(terminal.writes.size(), 2u);
    EXPECT_EQ(std::count(terminal.writes[0].begin(), terminal.writes[0].end(), '\a'), 1);
    EXPECT_EQ(terminal.writes[1].find('\a'), std::string::npos);
}

TEST(ReadKey, ATerminalGoneIsLost) {
    ScriptedTerminal terminal;
    terminal.answers.push_back({InputWait::Closed, ""});
    console_host::TerminalWindow window(console_host::TerminalAbilities(), terminal);
    console_host::HostCore core(window);
    EXPECT_THROW(core.readKey(), Lost);
    // No screen buffer (output not a terminal): nothing is ever drawn.
    for (const std::string& entry : terminal.log) EXPECT_NE(entry.rfind("write", 0), 0u) << entry;
}

}  // namespace
