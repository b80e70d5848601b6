// A program run in a pseudo-terminal of its own, everything it writes kept byte for byte beside
// the libvterm screen it makes. Under Wine the program's keys are read by another process (Wine's
// console host), so waits here are for what reaches the terminal, never for the program's state.
#ifndef DOTGOLD_TEST_TERMINAL_RUN_H
#define DOTGOLD_TEST_TERMINAL_RUN_H

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "pty_process.h"
#include "vterm_screen.h"

class TerminalRun {
public:
    // argv[0] is the program; extraEnv entries "NAME=value" are added to this process's
    // environment, or replace its own.
    TerminalRun(std::vector<std::string> argv, std::vector<std::string> extraEnv, int cols = 80,
                int rows = 25);
    // Kills the program's process group if it still runs, and reaps it.
    ~TerminalRun();
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    bool start();
    void send(const std::string& bytes);
    // Reads the program's output until pred holds. False at the deadline, or when the program
    // ends without it holding.
    bool waitFor(const std::function<bool()>& pred, std::chrono::milliseconds deadline);
    bool waitExit(std::chrono::milliseconds deadline);

    // The terminal neither echoes what is typed nor holds it back until a newline: the program
    // (or whatever reads its keys) has switched canonical mode and echo off.
    bool keysGoStraightThrough() const;

    const VtermScreen& screen() const { return screen_; }
    const std::string& output() const { return output_; }
    // "exit 0", "signal 9", "still running".
    std::string describeStatus() const;
    const std::string& error() const { return error_; }

private:
    // Ended, after it started: a program that could not be run never did.
    bool exited() const { return !proc_.startFailed() && proc_.exited(); }
    void drain();
    bool reap();

    std::vector<std::string> argv_;
    std::vector<std::string> extraEnv_;
    PtyProcess proc_;
    VtermScreen screen_;
    std::string output_;
    std::string error_;
};

#endif
