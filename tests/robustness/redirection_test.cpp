// Standard output not the terminal: console calls fail quietly, as on Windows when output is
// redirected, printed text passes through untouched, and the keys still come from the
// terminal. With no terminal at all the program says so and ends at once.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include <gtest/gtest.h>

#include "placements.h"
#include "pty_session.h"
#include "terminal_run.h"

namespace {

// What the game prints for Right, Enter, Escape, when no console call has any effect.
std::string printedFor(const Placements& p) {
    const std::string pass =
        "Score: 0\nitems.numberOfDots = 0\nHave gold == 0\n"
        "\x01\n";
    std::string listing = "\n\n\n";
    for (int i = 0; i < 3; ++i) {
        listing += "dot " + std::to_string(i + 1) + " Xpos: " + std::to_string(p.dots[i].x) + "\n";
        listing += "dot " + std::to_string(i + 1) + " Ypos: " + std::to_string(p.dots[i].y) + "\n";
    }
    // The arrow is two reads, its prefix a pass of its own.
    return "1***=" + pass + pass + " " + pass + listing + pass;
}

TEST(Redirection, PrintedTextPassesThroughAndKeysStillComeFromTheTerminal) {
    const time_t clock = quietClock();
    for (Output output : {Output::file, Output::pipe}) {
        SCOPED_TRACE(output == Output::file ? "to a file" : "to a pipe");
        Launch l = game(clock);
        l.output = output;
        TerminalRun run(l);
        ASSERT_TRUE(run.start()) << run.error();
        // Typed once the terminal is in raw mode: before, it would echo them and make Enter
        // a line feed.
        ASSERT_TRUE(run.waitIdle()) << run.why();
        run.send("\x1b[C\r\x1b");
        ASSERT_TRUE(run.waitExit()) << run.why();
        EXPECT_EQ(run.describeStatus(), "exit 0");
        EXPECT_EQ(run.redirected(), printedFor(placementsAt(clock)));
        EXPECT_EQ(run.transcript(), "") << "the terminal was written to";
        EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "");
    }
}

// A pipe's reader that goes away ends the game as it ends any writer, with the pipe signal;
// the terminal it read its keys from is given back first.
TEST(Redirection, APipeWithNoReaderEndsTheGameWithTheTerminalGivenBack) {
    std::string moves;  // left and right, a pass each: more text than the stream holds back
    for (int i = 0; i < 200; ++i) moves += "KM";
    struct Case {
        const char* name;
        std::string keys;
    } cases[] = {
        {"while playing", moves},
        {"at the last flush, after Escape", "\x1b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch l = game(quietClock());
        l.output = Output::pipe;
        TerminalRun run(l);
        ASSERT_TRUE(run.start()) << run.error();
        ASSERT_TRUE(run.waitIdle()) << run.why();
        run.closePipe();
        run.send(c.keys);
        ASSERT_TRUE(run.waitExit()) << run.why();
        EXPECT_EQ(run.describeStatus(), "signal " + std::to_string(SIGPIPE));
        EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "");
    }
}

// Standard input is not where keys come from; standard output a terminal other than the one
// the keys come from gets the picture, and both terminals get their modes back.
TEST(Redirection, TheKeysComeFromTheControllingTerminalThePictureGoesToStandardOutput) {
    struct Case {
        const char* name;
        bool inputFromNull;
        Output output;
    } cases[] = {
        {"standard input /dev/null", true, Output::terminal},
        {"standard output another terminal", false, Output::otherTerminal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Launch l = game(quietClock());
        l.inputFromNull = c.inputFromNull;
        l.output = c.output;
        TerminalRun run(l);
        ASSERT_TRUE(run.start()) << run.error();
        ASSERT_TRUE(run.waitIdle()) << run.why();
        EXPECT_EQ(run.screen().text(0, 1), "Have gold == 0") << run.why();
        EXPECT_EQ(run.screen().codePoint(4, 9), 0x263Au) << run.why();
        run.send("\x1b[C");
        ASSERT_TRUE(run.waitIdle()) << run.why();
        EXPECT_EQ(run.screen().codePoint(5, 9), 0x263Au) << run.why();
        run.send("\x1b");
        ASSERT_TRUE(run.waitExit()) << run.why();
        EXPECT_EQ(run.describeStatus(), "exit 0");
        EXPECT_EQ(modesDifference(run.keyModesBefore(), run.keyModesNow()), "");
        EXPECT_EQ(modesDifference(run.modesBefore(), run.outputModesNow()), "");
    }
}

// The program started in a session of its own with no controlling terminal; its standard
// error a pipe.
struct Detached {
    bool ended = false;
    int status = 0;
    std::string out;
    std::string err;
    std::string onTerminal;  // what reached the terminal that standard output was, if one was
};

enum class Streams { devNull, pipes, terminalNotControlling };

Detached runWithoutTerminal(Streams streams) {
    Detached d;
    int out[2], err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return d;
    int master = -1, slave = -1;
    if (streams == Streams::terminalNotControlling && openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return d;
    if (master >= 0) {
        fcntl(master, F_SETFD, FD_CLOEXEC);
        fcntl(slave, F_SETFD, FD_CLOEXEC);
        fcntl(master, F_SETFL, O_NONBLOCK);
    }
    int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    pid_t pid = fork();
    if (pid == 0) {
        setsid();
        switch (streams) {
            case Streams::devNull:
                dup2(devNull, 0);
                dup2(devNull, 1);
                dup2(err[1], 2);
                break;
            case Streams::pipes:
                dup2(devNull, 0);
                dup2(out[1], 1);
                dup2(err[1], 2);
                break;
            case Streams::terminalNotControlling:
                // A terminal already open does not become a session's controlling terminal.
                dup2(slave, 0);
                dup2(slave, 1);
                dup2(err[1], 2);
                break;
        }
        execl(DOTGOLD_PROGRAM, DOTGOLD_PROGRAM, (char*)nullptr);
        _exit(127);
    }
    close(out[1]);
    close(err[1]);
    close(devNull);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    auto drain = [](int fd, std::string& into) {
        char buffer[4096];
        ssize_t n;
        while (fd >= 0 && (n = read(fd, buffer, sizeof buffer)) > 0) into.append(buffer, (size_t)n);
    };
    const auto end = std::chrono::steady_clock::now() + patience;
    while (pid > 0 && std::chrono::steady_clock::now() < end) {
        drain(out[0], d.out);
        drain(err[0], d.err);
        drain(master, d.onTerminal);
        if (waitpid(pid, &d.status, WNOHANG) == pid) {
            d.ended = true;
            break;
        }
        poll(nullptr, 0, 5);
    }
    if (!d.ended && pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &d.status, 0);
    }
    drain(out[0], d.out);
    drain(err[0], d.err);
    drain(master, d.onTerminal);
    for (int fd : {out[0], err[0], master, slave})
        if (fd >= 0) close(fd);
    return d;
}

TEST(Redirection, WithNoTerminalAtAllTheProgramSaysSoAndEnds) {
    const std::string said = std::string("dotgold: no terminal to read keys from: ") + strerror(ENXIO) + "\n";
    struct Case {
        const char* name;
        Streams streams;
    } cases[] = {
        {"standard input and output /dev/null", Streams::devNull},
        {"standard output a pipe", Streams::pipes},
        {"standard input and output a terminal that is not the controlling one",
         Streams::terminalNotControlling},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Detached d = runWithoutTerminal(c.streams);
        ASSERT_TRUE(d.ended) << "still running";
        EXPECT_TRUE(WIFEXITED(d.status) && WEXITSTATUS(d.status) == 1) << "wait status " << d.status;
        EXPECT_EQ(d.err, said);
        EXPECT_EQ(d.out, "");
        EXPECT_EQ(d.onTerminal, "");
    }
}

}  // namespace
