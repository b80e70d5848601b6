// A program run in a pseudo-terminal of its own, as a user would run it in a terminal window:
// the pty is its controlling terminal (so /dev/tty is this pty), its output is read into a
// libvterm screen of the same size, and keys are typed into it.
#ifndef DOTGOLD_TEST_PTY_SESSION_H
#define DOTGOLD_TEST_PTY_SESSION_H

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "pty_process.h"
#include "vterm_screen.h"

class PtySession {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds defaultWait{5000};

    // program with its arguments (argv[0] is the program); extraEnv entries "NAME=value" are
    // added to, or replace, this process's environment.
    PtySession(std::string program, std::vector<std::string> args,
               std::vector<std::string> extraEnv, int cols = 80, int rows = 25);
    // Kills the program if it still runs and reaps it: no test leaves a process behind.
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Starts the program. False, with error() telling why, when it could not be run.
    bool start();

    // Types bytes into the terminal, as the keyboard would.
    void send(const std::string& bytes);

    // Waits until the program sits blocked for good waiting for input (not in a timed wait),
    // has taken every byte sent to it, and all it wrote is on screen(). False when the deadline
    // passes or the program ends first.
    bool waitIdle(std::chrono::milliseconds deadline = defaultWait);
    // Reads the program's output until pred(screen()) holds. False at the deadline or when the
    // program ends without it holding.
    bool waitFor(const std::function<bool(const VtermScreen&)>& pred,
                 std::chrono::milliseconds deadline = defaultWait);
    // Reads the program's output until it ends. False at the deadline (the program is left
    // running, for the destructor to kill).
    bool waitExit(std::chrono::milliseconds deadline = defaultWait);

    bool running() const { return pid() > 0 && !proc_.exited(); }
    bool exited() const { return pid() > 0 && proc_.exited(); }
    // The wait status waitpid gave, valid once exited().
    int waitStatus() const { return proc_.waitStatus(); }
    // "exit 0", "signal 11", ...: for messages.
    std::string describeStatus() const;

    const VtermScreen& screen() const { return screen_; }
    // The terminal's modes before the program started, and after it ended.
    const termios& modesBefore() const { return modesBefore_; }
    const termios& modesAfter() const { return modesAfter_; }
    // -1 when the program never started.
    pid_t pid() const { return proc_.startFailed() ? -1 : proc_.pid(); }
    const std::string& error() const { return error_; }

private:
    // Reads whatever the program has written so far into the screen; true if anything came.
    bool drain();
    // Reaps the program if it has ended.
    bool reap();
    bool inputTaken() const;

    std::string program_;
    std::vector<std::string> args_;
    std::vector<std::string> extraEnv_;
    // Its slave side stays open here, so that the terminal's modes can be read before and
    // after the program.
    PtyProcess proc_;
    // Bytes the program had read before the latest send(), and how many were sent since.
    unsigned long long readBeforeSend_ = 0;
    unsigned long long sentSince_ = 0;
    VtermScreen screen_;
    termios modesBefore_{};
    termios modesAfter_{};
    std::string error_;
};

// The terminal's modes differ in a field that a program can change; "" when they are the same.
std::string modesDifference(const termios& before, const termios& after);

#endif
