// The host on a terminal, over a terminal of script: the start's steps and its messages, what
// the host writes and how long it waits for each read of a key, the picture drawn anew, and the
// ways out.
#include "terminal/terminal_host.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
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
// While the question is open, a way out blanks its glyph too.
const std::string handBack = "hand back \x1b[m\x1b[?25h";
const Log asked = {"start",  "size",     "hand back \r  \r\x1b[m\x1b[?25h",
                   "write",  "wait 150", "write",
                   handBack, "route"};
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
    {"OutputNotATerminal", "dumb", "en_US", {false, true, true}, none, "", {"start", "route"}},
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

// The bell that printed text rang reaches the terminal with the next frame, once.
TEST(ReadKey, TheBellRingsWithTheNextFrameOnly) {
    Started s({{0, InputWait::Input, "a"}, {0, InputWait::Input, "b"}});
    s.host.core().writeText("\a", 1);
    EXPECT_EQ(s.host.core().readKey(), 'a');
    const std::string first = s.terminal.sent;
    s.host.core().writeText("x", 1);
    EXPECT_EQ(s.host.core().readKey(), 'b');
    EXPECT_EQ(std::count(first.begin(), first.end(), '\a'), 1);
    EXPECT_EQ(s.terminal.sent.find('\a', first.size()), std::string::npos);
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

// Printed text for a standard output that is not a terminal (a pipe): held while the reader
// takes none, so that the game goes on; written a piece at a time once a piece is there, never
// waiting for the reader until the backlog is full; and at the end, the terminal handed back
// first, what is left for as long as the reader takes some.
struct Passing {
    const char* name;
    std::vector<long> takes;  // ScriptedTerminal::takes
    size_t printed;           // bytes printed, 100 at a time
    Log passes;               // the passes logged, "restore" where the end begins
    bool allTaken;
};

void PrintTo(const Passing& p, std::ostream* os) { *os << p.name; }

const size_t piece = console_host::OutputBacklog::piece;
const std::string atOnce = "pass 0";
const std::string endWait = "pass 500";

class PrintedTextToAPipe : public ::testing::TestWithParam<Passing> {};

TEST_P(PrintedTextToAPipe, HoldsTheGameUpOnlyOnceTheBacklogIsFull) {
    const Passing& p = GetParam();
    environmentOf("dumb");
    ScriptedTerminal terminal;
    terminal.outputTerminal = false;
    terminal.takes = p.takes;
    TerminalHost host(terminal);
    ASSERT_EQ(host.start(), "");
    ASSERT_TRUE(terminal.routed);
    std::string printed;
    for (size_t i = 0; printed.size() < p.printed; ++i) {
        std::string line = std::to_string(i);
        line.resize(100, '.');
        printed += line;
        terminal.routed(line.data(), line.size());
    }
    host.core().end();
    Log passes;
    for (const std::string& entry : terminal.log)
        if (entry.rfind("pass ", 0) == 0 || entry == "restore") passes.push_back(entry);
    EXPECT_EQ(passes, p.passes);
    EXPECT_TRUE(terminal.passed == printed.substr(0, terminal.passed.size()))
        << "not the printed text's start, in order";
    EXPECT_EQ(terminal.passed.size(), p.allTaken ? printed.size() : 0u);
}

Log stalledPasses() {
    Log passes(10, atOnce);  // at each print from the first whole piece on
    passes.push_back("restore");
    passes.push_back(endWait);
    return passes;
}

INSTANTIATE_TEST_SUITE_P(
    Readers, PrintedTextToAPipe,
    ::testing::Values(
        // Less than a piece waits for the end, as a C library's buffer does.
        Passing{"LessThanAPiece", {1 << 30}, 3900, {"restore", endWait}, true},
        // Each piece as it comes, the rest at the end.
        Passing{
            "ReaderReads", {1 << 30}, 2 * piece + 100, {atOnce, atOnce, "restore", endWait}, true},
        // A reader that takes nothing: tried at each print once a piece is there, never waited
        // for, and given up at the end after one wait.
        Passing{"ReaderStalled", {0}, piece + 900, stalledPasses(), false}),
    [](const ::testing::TestParamInfo<Passing>& info) { return std::string(info.param.name); });

// Only a full backlog waits for the reader (and a signal that ends the game ends that wait).
TEST(PrintedTextToAPipe, WaitsForTheReaderOnlyOnceTheBacklogIsFull) {
    environmentOf("dumb");
    ScriptedTerminal terminal;
    terminal.outputTerminal = false;
    terminal.takes = {0};
    TerminalHost host(terminal);
    ASSERT_EQ(host.start(), "");
    const std::string line(1000, 'x');
    size_t printed = 0;
    auto waits = [&] { return std::count(terminal.log.begin(), terminal.log.end(), "pass -1"); };
    while (printed + line.size() < console_host::OutputBacklog::limit) {
        terminal.routed(line.data(), line.size());
        printed += line.size();
    }
    EXPECT_EQ(waits(), 0);
    terminal.routed(line.data(), line.size());
    EXPECT_EQ(waits(), 1);
}

}  // namespace
