// Standard output not the terminal: console calls fail quietly, as on Windows when output is
// redirected, printed text passes through untouched, and the keys still come from the
// terminal. With no terminal at all the program says so and ends at once.
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "characters.h"
#include "placements.h"
#include "runs.h"
#include "status_texts.h"
#include "terminal_keys.h"

namespace {

// What the game prints for Right, Enter, Escape, when no console call has any effect.
std::string printedFor(const Placements& p) {
    const std::string pass = printedPass(atStart);
    std::string shownListing = "\n\n\n";
    for (const PlacedText& line : listing(p)) shownListing += line.text + "\n";
    // The arrow is two reads, its prefix a pass of its own.
    return printedSetUp() + pass + pass + " " + pass + shownListing + pass;
}

struct Redirected {
    const char* name;
    Output output;
};

void PrintTo(const Redirected& r, std::ostream* os) { *os << r.name; }

std::string nameOf(const ::testing::TestParamInfo<Redirected>& info) { return info.param.name; }

class OutputRedirected : public ::testing::TestWithParam<Redirected> {};

TEST_P(OutputRedirected, PrintedTextPassesThroughAndKeysStillComeFromTheTerminal) {
    const time_t clock = quietClock();
    Launch l = gameLaunch(clock);
    l.output = GetParam().output;
    PtySession run(l);
    ASSERT_TRUE(run.start()) << run.error();
    // Typed once the terminal is in raw mode: before, it would echo them and make Enter
    // a line feed.
    ASSERT_TRUE(run.waitIdle()) << run.why();
    run.send(keys::right + keys::enter + keys::escape);
    ASSERT_TRUE(run.waitExit()) << run.why();
    EXPECT_EQ(run.describeStatus(), "exit 0");
    EXPECT_EQ(run.redirected(), printedFor(placementsAt(clock)));
    EXPECT_EQ(run.transcript(), "") << "the terminal was written to";
    EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "");
}

INSTANTIATE_TEST_SUITE_P(Outputs, OutputRedirected,
                         ::testing::Values(Redirected{"ToAFile", Output::file},
                                           Redirected{"ToAPipe", Output::pipe}),
                         nameOf);

// A pipe's reader that goes away ends the game as it ends any writer, with the pipe signal;
// the terminal it read its keys from is given back first. Whoever ignored the pipe signal when
// starting the game keeps it ignored to the end: the last flush then fails, and the game ends
// as it would, with status 0.
struct ReaderGone {
    const char* name;
    const char* what;
    std::string keys;
    bool pipeSignalIgnored = false;
};

void PrintTo(const ReaderGone& r, std::ostream* os) { *os << r.what; }

class PipeWithNoReader : public ::testing::TestWithParam<ReaderGone> {};

TEST_P(PipeWithNoReader, EndsTheGameWithTheTerminalGivenBack) {
    const ReaderGone& c = GetParam();
    Launch l = gameLaunch(quietClock());
    l.output = Output::pipe;
    if (c.pipeSignalIgnored) l.ignored = {SIGPIPE};
    PtySession run(l);
    ASSERT_TRUE(run.start()) << run.error();
    ASSERT_TRUE(run.waitIdle()) << run.why();
    run.closePipe();
    run.send(c.keys);
    ASSERT_TRUE(run.waitExit()) << run.why();
    EXPECT_EQ(run.describeStatus(),
              c.pipeSignalIgnored ? "exit 0" : "signal " + std::to_string(SIGPIPE));
    EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "");
}

// Left and right, a pass each: more text than the stream holds back.
std::string manyMoves() {
    std::string moves;
    for (int i = 0; i < 200; ++i) moves += "KM";
    return moves;
}

INSTANTIATE_TEST_SUITE_P(
    Moments, PipeWithNoReader,
    ::testing::Values(ReaderGone{"WhilePlaying", "while playing", manyMoves()},
                      ReaderGone{"AtTheLastFlush", "at the last flush, after Escape", keys::escape},
                      ReaderGone{"AtTheLastFlushWithThePipeSignalIgnored",
                                 "at the last flush, the pipe signal ignored", keys::escape, true}),
    [](const ::testing::TestParamInfo<ReaderGone>& info) { return std::string(info.param.name); });

// A pipe's reader that stops reading holds nothing up: the game plays on, Escape ends it at
// once with the terminal's modes back, and what it printed reaches the reader once it reads
// again, all of it. (A signal then: every_state_test.cpp.)
std::string printedForMoves(const std::string& moves) {
    const std::string pass = printedPass(atStart);
    std::string printed = printedSetUp() + pass;
    for (size_t i = 0; i < moves.size(); ++i) printed += " " + pass;
    return printed;
}

// Right and left, one key each, a pass each: more text than a pipe holds.
const std::string manyPasses = [] {
    std::string moves;
    for (int i = 0; i < 750; ++i) moves += "MK";
    return moves;
}();

struct Stall {
    const char* name;
    bool readsAgainBeforeEscape;  // else only once the game has ended
};

void PrintTo(const Stall& s, std::ostream* os) { *os << s.name; }

class StalledReader : public ::testing::TestWithParam<Stall> {};

TEST_P(StalledReader, HoldsNothingUp) {
    Launch l = gameLaunch(quietClock());
    l.output = Output::pipe;
    PtySession run(l);
    ASSERT_TRUE(run.start()) << run.error();
    ASSERT_TRUE(run.waitIdle()) << run.why();
    run.stallPipe(true);
    run.send(manyPasses);
    ASSERT_TRUE(run.waitIdle()) << run.why();
    if (GetParam().readsAgainBeforeEscape) run.stallPipe(false);
    const auto escaped = PtySession::Clock::now();
    run.send(keys::escape);
    ASSERT_TRUE(run.waitExit()) << run.why();
    // For the record (the XML report): from Escape to the end, the reader reading or not.
    RecordProperty("ended_after_ms", (int)std::chrono::duration_cast<std::chrono::milliseconds>(
                                         PtySession::Clock::now() - escaped)
                                         .count());
    run.stallPipe(false);
    EXPECT_EQ(run.describeStatus(), "exit 0");
    EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "");
    if (GetParam().readsAgainBeforeEscape) {
        const std::string printed = run.redirected();
        EXPECT_EQ(printed.size(), printedForMoves(manyPasses).size());
        EXPECT_TRUE(printed == printedForMoves(manyPasses));
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, StalledReader,
                         ::testing::Values(Stall{"ReadsAgainWhileTheGamePlays", true},
                                           Stall{"ReadsNoMoreWhileTheGamePlays", false}),
                         [](const ::testing::TestParamInfo<Stall>& info) {
                             return std::string(info.param.name);
                         });

// How a process has a descriptor open: O_RDONLY, O_WRONLY or O_RDWR, from the flags its fdinfo
// gives in octal; -1 when they cannot be read.
int accessMode(pid_t pid, int fd) {
    const std::string info = readFile(procPath(pid, "fdinfo/" + std::to_string(fd)));
    const size_t at = info.find("flags:");
    if (at == std::string::npos) return -1;
    return (int)(strtoul(info.c_str() + at + 6, nullptr, 8) & O_ACCMODE);
}

// Standard streams closed when the game starts are /dev/null while it plays, so that no file
// of its own takes one of their numbers, each open the way its name says: input to read,
// output and errors to write. A closed standard output is output to /dev/null:
// nothing is drawn, the keys are still read, Escape ends the game with status 0 and the
// terminal is as it was.
struct ClosedStreams {
    const char* name;
    std::vector<int> closed;
    bool drawn;  // standard output is open: the game is drawn on the terminal
};

void PrintTo(const ClosedStreams& c, std::ostream* os) { *os << c.name; }

class StreamsClosed : public ::testing::TestWithParam<ClosedStreams> {};

TEST_P(StreamsClosed, AreDevNullAndAClosedOutputDrawsNothing) {
    const ClosedStreams& c = GetParam();
    // The real clock: a frozen one's library, preloaded, would open a file of its own first.
    Launch l = gameLaunch();
    l.closed = c.closed;
    PtySession run(l);
    ASSERT_TRUE(run.start()) << run.error();
    ASSERT_TRUE(run.waitIdle()) << run.why();
    for (int fd : c.closed) {
        char target[256] = "";
        ssize_t n = readlink(procPath(run.pid(), "fd/" + std::to_string(fd)).c_str(), target,
                             sizeof target - 1);
        EXPECT_EQ(std::string(target, n > 0 ? (size_t)n : 0), "/dev/null") << "descriptor " << fd;
        const int mode = accessMode(run.pid(), fd);
        EXPECT_TRUE(mode == O_RDWR || mode == (fd == STDIN_FILENO ? O_RDONLY : O_WRONLY))
            << "descriptor " << fd << " open with access mode " << mode;
    }
    if (c.drawn) {
        EXPECT_EQ(run.screen().text(0, 1, 14), goldText(false)) << run.why();
    } else {
        EXPECT_EQ(run.transcript(), "") << "drawn on the terminal";
    }
    run.send(keys::right + keys::enter + keys::escape);
    ASSERT_TRUE(run.waitExit()) << run.why();
    EXPECT_EQ(run.describeStatus(), "exit 0");
    if (!c.drawn) {
        EXPECT_EQ(run.transcript(), "") << "written to the terminal";
    }
    EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Streams, StreamsClosed,
    ::testing::Values(ClosedStreams{"Output", {STDOUT_FILENO}, false},
                      ClosedStreams{"OutputAndError", {STDOUT_FILENO, STDERR_FILENO}, false},
                      ClosedStreams{
                          "AllThree", {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}, false},
                      ClosedStreams{"Input", {STDIN_FILENO}, true}),
    [](const ::testing::TestParamInfo<ClosedStreams>& info) {
        return std::string(info.param.name);
    });

// Standard input is not where keys come from; standard output a terminal other than the one
// the keys come from gets the picture, and both terminals get their modes back. Another
// terminal is that even where it is in the very modes the game gives the key terminal already
// (the same terminal would show the key terminal's change of modes, and this one has not
// changed).
struct Streams {
    const char* name;
    const char* what;
    bool inputFromNull;
    Output output;
    bool outputInKeyModes;  // the other terminal in the modes the game gives the key terminal
};

// The modes the game gives the key terminal while its picture goes to another terminal, as a
// game run shows them.
termios keyModesWithPictureElsewhere() {
    Launch l = gameLaunch(quietClock());
    l.output = Output::otherTerminal;
    PtySession run(l);
    termios modes{};
    EXPECT_TRUE(run.start() && run.waitIdle()) << run.why();
    modes = run.keyModesNow();
    run.send(keys::escape);
    EXPECT_TRUE(run.waitExit()) << run.why();
    return modes;
}

void PrintTo(const Streams& s, std::ostream* os) { *os << s.what; }

std::string streamsName(const ::testing::TestParamInfo<Streams>& info) { return info.param.name; }

class KeysAndPicture : public ::testing::TestWithParam<Streams> {};

TEST_P(KeysAndPicture, TheKeysComeFromTheControllingTerminalThePictureGoesToStandardOutput) {
    Launch l = gameLaunch(quietClock());
    l.inputFromNull = GetParam().inputFromNull;
    l.output = GetParam().output;
    if (GetParam().outputInKeyModes) l.otherTerminalModes = keyModesWithPictureElsewhere();
    PtySession run(l);
    ASSERT_TRUE(run.start()) << run.error();
    ASSERT_TRUE(run.waitIdle()) << run.why();
    const Cell rightOfStart{startCell.x + 1, startCell.y};
    EXPECT_EQ(run.screen().text(0, 1), goldText(false)) << run.why();
    EXPECT_EQ(run.screen().codePoint(startCell.x - 1, startCell.y - 1), smileyGlyph) << run.why();
    run.send(keys::right);
    ASSERT_TRUE(run.waitIdle()) << run.why();
    EXPECT_EQ(run.screen().codePoint(rightOfStart.x - 1, rightOfStart.y - 1), smileyGlyph)
        << run.why();
    run.send(keys::escape);
    ASSERT_TRUE(run.waitExit()) << run.why();
    EXPECT_EQ(run.describeStatus(), "exit 0");
    EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "");
    EXPECT_EQ(modesDifference(run.modesBefore(), run.modesNow()), "");
}

INSTANTIATE_TEST_SUITE_P(
    Streams, KeysAndPicture,
    ::testing::Values(
        Streams{"InputFromDevNull", "standard input /dev/null", true, Output::terminal, false},
        Streams{"OutputToAnotherTerminal", "standard output another terminal", false,
                Output::otherTerminal, false},
        Streams{"OutputToAnotherTerminalInTheKeyModes",
                "standard output another terminal, already in the modes the game gives the key "
                "terminal",
                false, Output::otherTerminal, true}),
    streamsName);

// The program started in a session of its own with no controlling terminal, its standard error
// a pipe.
struct Detached {
    const char* name;
    const char* what;
    bool inputFromNull;
    Output output;  // devNull or pipe; terminal: the pty, which is not the session's terminal
};

void PrintTo(const Detached& d, std::ostream* os) { *os << d.what; }

class NoTerminal : public ::testing::TestWithParam<Detached> {};

TEST_P(NoTerminal, TheProgramSaysSoAndEnds) {
    const std::string said =
        std::string("dotgold: no terminal to read keys from: ") + strerror(ENXIO) + "\n";
    Launch l = gameLaunch();
    l.controllingTerminal = false;
    l.inputFromNull = GetParam().inputFromNull;
    l.output = GetParam().output;
    l.errorsToPipe = true;
    PtySession run(l);
    ASSERT_TRUE(run.start()) << run.error();
    ASSERT_TRUE(run.waitExit()) << "still running";
    EXPECT_TRUE(WIFEXITED(run.waitStatus()) && WEXITSTATUS(run.waitStatus()) == 1)
        << run.describeStatus();
    EXPECT_EQ(run.errors(), said);
    EXPECT_EQ(run.redirected(), "");
    EXPECT_EQ(run.transcript(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Streams, NoTerminal,
    ::testing::Values(
        Detached{"DevNull", "standard input and output /dev/null", true, Output::devNull},
        Detached{"OutputToAPipe", "standard output a pipe", true, Output::pipe},
        Detached{"ATerminalNotTheControllingOne",
                 "standard input and output a terminal that is not the controlling one", false,
                 Output::terminal}),
    [](const ::testing::TestParamInfo<Detached>& info) { return std::string(info.param.name); });

// The name the program was started by is outside text too (exec -a sets it to anything): each
// message at start shows it in printable form, so that the terminal showing the message takes
// none of it for a control (here: set the window's title, switch screens, a CSI of 8 bits).
struct Misnamed {
    const char* name;
    const char* what;
    bool controllingTerminal;
    const char* term;
    std::string said;  // after the name
};

void PrintTo(const Misnamed& m, std::ostream* os) { *os << m.what; }

class StartedUnderAControlName : public ::testing::TestWithParam<Misnamed> {};

TEST_P(StartedUnderAControlName, EachMessageShowsItInPrintableForm) {
    const Misnamed& m = GetParam();
    Launch l = gameLaunch();
    l.program = l.argv[0];
    l.argv = {
        "\x1b]2;owned\a\x1b[?1049h\x9b"
        "2J"};
    l.env.push_back(std::string("TERM=") + m.term);
    l.controllingTerminal = m.controllingTerminal;
    l.errorsToPipe = true;
    PtySession run(l);
    ASSERT_TRUE(run.start()) << run.error();
    ASSERT_TRUE(run.waitExit()) << run.why();
    EXPECT_EQ(run.describeStatus(), "exit 1");
    EXPECT_EQ(run.errors(), "\\x1b]2;owned\\x07\\x1b[?1049h\\x9b2J: " + m.said);
    EXPECT_EQ(run.transcript(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Messages, StartedUnderAControlName,
    ::testing::Values(Misnamed{"CannotShowTheGame", "this terminal cannot show the game", true,
                               "dumb", "this terminal (TERM=dumb) cannot show the game\n"},
                      Misnamed{
                          "NoTerminal", "no terminal to read keys from", false, "xterm-256color",
                          std::string("no terminal to read keys from: ") + strerror(ENXIO) + "\n"}),
    [](const ::testing::TestParamInfo<Misnamed>& info) { return std::string(info.param.name); });

}  // namespace
