// The host on a terminal, over a terminal of script: the start's steps and its messages, what
// the host writes and how long it waits for each read of a key, the picture drawn anew, and the
// ways out.
#include "terminal/terminal_host.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "scripted_terminal.h"
#include "windows_api/process_console.h"

namespace {

using console_host::InputWait;
using console_host::TerminalHost;
using Arrival = ScriptedTerminal::Arrival;
using Log = std::vector<std::string>;

const std::string forever = "wait -1";
const std::string escapeWait = "wait " + std::to_string(console_host::escapeDelayMs);

// The log with each write's count as "write": how many bytes a frame takes is the renderer's.
Log withoutCounts(Log log) {
    for (std::string& entry : log)
        if (entry.rfind("write ", 0) == 0) entry = "write";
    return log;
}

// The terminal type and the locale the start finds, and no place of the environment's to look
// the type up in. A locale whose name does not say its character set is the port's to tell.
void environmentOf(const char* term, const char* lang = "en_US") {
    setenv("TERM", term, 1);
    setenv("LANG", lang, 1);
    for (const char* unset : {"TERMINFO", "TERMINFO_DIRS", "HOME", "LC_ALL", "LC_CTYPE"})
        unsetenv(unset);
}

// What the port tells the start.
struct Found {
    bool outputTerminal, installedUtf8, answersWithKeys;
};

struct Start {
    const char* name;
    const char *term, *lang;
    Found found;
    console_host::StartFailure refusal;
    std::string said;  // "" when the host runs
    Log log;
};

void PrintTo(const Start& s, std::ostream* os) { *os << s.name; }

const Found all = {true, true, true};
const console_host::StartFailure none = {nullptr, 0};
const Log asked = {"start", "size", "write", "wait 150", "write", "route"};
const Log notAsked = {"start", "size", "route"};

const Start starts[] = {
    // What the terminal can show is known before it is touched: nothing sent, no modes set.
    {"CannotShowTheGame",
     "dumb",
     "en_US",
     all,
     none,
     "this terminal (TERM=dumb) cannot show the game",
     {}},
    {"ModesRefused",
     "xterm",
     "en_US",
     all,
     {"cannot set the terminal's modes", EIO},
     std::string("cannot set the terminal's modes: ") + strerror(EIO),
     {"start"}},
    {"ModesNotTaken",
     "xterm",
     "en_US",
     all,
     {"cannot set the terminal's modes", 0},
     "cannot set the terminal's modes",
     {"start"}},
    // The buffer at the terminal's size, the question asked, then printed text to the buffer.
    {"AskedInUtf8", "xterm", "en_US", all, none, "", asked},
    {"AskedWhereTheLocaleSaysUtf8", "xterm", "C.UTF-8", {true, false, true}, none, "", asked},
    {"NotAskedWithoutUtf8", "xterm", "en_US", {true, false, true}, none, "", notAsked},
    {"NotAskedWhereTheLocaleSaysOther", "xterm", "C", all, none, "", notAsked},
    {"NotAskedOfAnotherTerminal", "xterm", "en_US", {true, true, false}, none, "", notAsked},
    // Output that is not a terminal: keys only, no buffer, printed text left as it goes.
    {"OutputNotATerminal", "dumb", "en_US", {false, true, true}, none, "", {"start"}},
};

class Starts : public ::testing::TestWithParam<Start> {};

TEST_P(Starts, StepsInOrderAndTheirMessage) {
    const Start& s = GetParam();
    environmentOf(s.term, s.lang);
    ScriptedTerminal terminal;
    terminal.outputTerminal = s.found.outputTerminal;
    terminal.utf8 = s.found.installedUtf8;
    terminal.answersWithKeys = s.found.answersWithKeys;
    terminal.refusal = s.refusal;
    terminal.terminalSize = {100, 30};
    TerminalHost host(terminal);
    EXPECT_EQ(host.start(), s.said);
    EXPECT_EQ(withoutCounts(terminal.log), s.log);
    console_host::ScreenBuffer* screen = host.core().screen();
    EXPECT_EQ(screen != nullptr, s.said.empty() && s.found.outputTerminal);
    if (!screen) return;
    EXPECT_EQ(screen->width(), 100);
    EXPECT_EQ(screen->window().bottom, 29);
}

INSTANTIATE_TEST_SUITE_P(Terminals, Starts, ::testing::ValuesIn(starts),
                         [](const ::testing::TestParamInfo<Start>& info) {
                             return std::string(info.param.name);
                         });

// A host started on a terminal of 80 x 25 that takes no UTF-8, so that nothing is asked.
struct Started {
    explicit Started(std::vector<Arrival> script) : terminal(std::move(script)), host(terminal) {
        environmentOf("xterm-256color");
        terminal.utf8 = false;
        EXPECT_EQ(host.start(), "");
        // Something on the screen, so that the first frame is not empty.
        host.core().writeText("hi", 2);
        terminal.log.clear();
    }
    ScriptedTerminal terminal;
    TerminalHost host;
};

struct Read {
    const char* name;
    std::vector<Arrival> script;
    int reads;  // keys read with _getch
    std::vector<int> codes;
    Log log;
};

void PrintTo(const Read& r, std::ostream* os) { *os << r.name; }

const Read reads[] = {
    // The frame is shown before the wait; the arrow's second code needs no wait of its own.
    {"ArrowIsTwoReadsAfterOneFrame",
     {{0, InputWait::Input, "\x1b[C"}},
     2,
     {224, 'M'},
     {"write", forever}},
    // A lone ESC waits the escape delay, then is Escape; nothing new to draw meanwhile.
    {"LoneEscapeAfterTheDelay",
     {{0, InputWait::Input, "\x1b"}},
     1,
     {27},
     {"write", forever, escapeWait}},
    // A signal ends a wait without keys, and the wait begins again.
    {"SignalThenKey",
     {{0, InputWait::Interrupted, ""}, {0, InputWait::Input, "a"}},
     1,
     {'a'},
     {"write", forever, forever}},
    // A new size: the buffer takes it, and the whole picture is drawn once, before the wait.
    {"RepaintThenKey",
     {{0, InputWait::Repaint, ""}, {0, InputWait::Input, "a"}},
     1,
     {'a'},
     {"write", forever, "size", "write", forever}},
};

class ReadKey : public ::testing::TestWithParam<Read> {};

TEST_P(ReadKey, WaitsAndDrawsAsTheScriptSays) {
    const Read& r = GetParam();
    Started s(r.script);
    std::vector<int> codes;
    for (int i = 0; i < r.reads; ++i) codes.push_back(s.host.core().readKey());
    EXPECT_EQ(codes, r.codes);
    EXPECT_EQ(withoutCounts(s.terminal.log), r.log);
}

INSTANTIATE_TEST_SUITE_P(Script, ReadKey, ::testing::ValuesIn(reads),
                         [](const ::testing::TestParamInfo<Read>& info) {
                             return std::string(info.param.name);
                         });

TEST(ReadKey, RepaintDrawsTheWholeWindowAtTheNewSize) {
    Started s({{0, InputWait::Repaint, ""}, {0, InputWait::Input, "a"}});
    s.host.core().present();
    s.terminal.sent.clear();
    s.terminal.terminalSize = {90, 30};
    EXPECT_EQ(s.host.core().readKey(), 'a');
    console_host::ScreenBuffer& screen = *s.host.core().screen();
    EXPECT_EQ(screen.width(), 90);
    EXPECT_EQ(screen.window().right, 89);
    EXPECT_EQ(screen.window().bottom, 29);
    // Drawn anew, not as a change: the text that was already shown is sent again.
    EXPECT_NE(s.terminal.sent.find("hi"), std::string::npos);
}

TEST(KeyWaiting, NeverWaitsAndDrawsNothing) {
    Started s({});
    EXPECT_FALSE(s.host.core().keyWaiting());
    s.terminal.add({0, InputWait::Input, "q"});
    EXPECT_TRUE(s.host.core().keyWaiting());
    EXPECT_EQ(s.host.core().readKey(), 'q');
    EXPECT_EQ(s.terminal.log, (Log{"wait 0", "wait 0"}));
}

// Without its terminal the program can read no key again: it ends, with status 1, the terminal
// handed back.
TEST(ReadKey, ATerminalGoneEndsTheProgram) {
    EXPECT_EXIT(
        {
            Started s({{0, InputWait::Closed, ""}});
            console_host::installConsole(s.host.core());
            s.host.core().readKey();
        },
        ::testing::ExitedWithCode(1), "^write [0-9]+; wait -1; restore; $");
}

// At the end the last frame, then the terminal handed back.
TEST(Exit, LastFrameThenTheTerminalHandedBack) {
    EXPECT_EXIT(
        {
            Started s({});
            console_host::installConsole(s.host.core());
            exit(0);
        },
        ::testing::ExitedWithCode(0), "^write [0-9]+; restore; $");
}

}  // namespace
