// A command in a pseudo-terminal of its own, as a person runs a program in a terminal window,
// with keys typed one at a time: each is sent once the program under test has taken the one
// before and sits waiting for the next. The command may be a wrapper (strace, valgrind,
// /usr/bin/time) around the program: the program under test is then the deepest process of
// the command's tree.
#ifndef DOTGOLD_BENCH_PTY_RUN_H
#define DOTGOLD_BENCH_PTY_RUN_H

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "pty_process.h"

class PtyRun {
public:
    using Clock = std::chrono::steady_clock;

    // argv[0] is the path of the command; env is its whole environment.
    PtyRun(std::vector<std::string> argv, std::vector<std::string> env, int cols, int rows);
    // Kills what still runs and reaps it.
    ~PtyRun();
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    // False, with error() telling why, when the command could not be started.
    bool start();
    // Types the bytes of one key. Call waitIdle() before each.
    void type(const std::string& bytes);
    // Until the program under test has taken every byte typed and blocks for input with no
    // time limit. False at the deadline or when the command ends first.
    bool waitIdle(std::chrono::milliseconds deadline);
    // Until the command ends; its wait status in *status.
    bool waitExit(std::chrono::milliseconds deadline, int* status);
    // Until the first byte of output arrives; the time it came.
    bool waitFirstOutput(std::chrono::milliseconds deadline, Clock::time_point* when);

    // When start() forked the command.
    Clock::time_point started() const { return started_; }
    // Everything the command wrote to the terminal so far.
    const std::string& output() const { return output_; }
    const std::string& error() const { return error_; }

private:
    void drain();
    bool reap();
    pid_t programUnderTest() const;

    std::vector<std::string> argv_;
    std::vector<std::string> env_;
    int cols_;
    int rows_;
    PtyProcess proc_;
    // The program under test's bytes read before the latest key, and the key's length.
    pid_t typedTo_ = -1;
    unsigned long long readBefore_ = 0;
    unsigned long long typed_ = 0;
    Clock::time_point started_;
    std::string output_;
    std::string error_;
};

// This process's environment with entries "NAME=value" added or replaced.
std::vector<std::string> environmentWith(const std::vector<std::string>& changes);

#endif
