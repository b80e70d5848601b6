// A process started on a pseudo-terminal of its own: the pty opened at a size, the process
// forked into a new session (with the pty as its controlling terminal, unless asked otherwise),
// its output read without blocking, bytes typed into it, and on the way out its process group
// killed and reaped. What a caller does with the output, and how it decides the process is
// idle, is the caller's (pty_session.h).
#ifndef DOTGOLD_TEST_PTY_PROCESS_H
#define DOTGOLD_TEST_PTY_PROCESS_H

#include <stddef.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "proc_files.h"

// A master and slave pair of this size, the master non-blocking, both closed on exec.
// False, with *error telling why, when there is none.
bool openTerminal(int cols, int rows, int* master, int* slave, std::string* error);
// Hands what fd has ready to take(), without waiting; true if anything came.
bool readAvailable(int fd, const std::function<void(const char*, size_t)>& take);
// Waits up to ms for fd to have something to read.
void waitReadable(int fd, int ms);

// The null-ended array of pointers that execve takes; valid while strings lives unchanged.
std::vector<char*> pointersTo(std::vector<std::string>& strings);
// "exit 0", "signal 11", ...: a wait status for messages.
std::string describeWaitStatus(int status);

// How the child is set up between fork and exec. Always: every signal back to its default
// action (whatever this process ignores or catches), and no core file from a crash a test asks
// for.
struct ChildSetup {
    std::vector<int> ignored;  // signals ignored
    std::vector<int> blocked;  // the signal mask it starts with
    int stdinFd = -1;          // standard input elsewhere than the pty
    int stdoutFd = -1;         // standard output elsewhere than the pty
    int stderrFd = -1;         // standard error elsewhere than the pty
    std::vector<int> closed;   // descriptors closed, whatever they were set to above
    // False: a session with no controlling terminal at all; the pty, already open, does not
    // become one (its standard streams stay on it unless sent elsewhere).
    bool controllingTerminal = true;
};

class PtyProcess {
public:
    PtyProcess() = default;
    // Kills the process if it still runs and reaps it, then closes the pty.
    ~PtyProcess();
    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    // Opens the pty. False, with error() telling why, when it cannot.
    bool open(int cols, int rows);
    // Runs program with argv (argv[0] need not be its path) and exactly env on the open pty. False,
    // with error() telling why, when it could not be run; a program that could not be executed
    // has been reaped then, and startFailed() holds.
    bool spawn(const std::string& program, std::vector<std::string> argv,
               std::vector<std::string> env, const ChildSetup& setup = ChildSetup());

    // Types bytes into the terminal; whileFull() runs each time the pty takes no more for now
    // (the program may be stuck writing to us while we are stuck writing to it). The number of
    // bytes that went in.
    size_t send(const std::string& bytes, const std::function<void()>& whileFull);
    // Hands what the program has written so far to take(); true if anything came. A read that
    // finds nothing first waits for the kernel to hand over what the program wrote: false here
    // means its output so far has all been taken.
    bool drain(const std::function<void(const char*, size_t)>& take) const;
    // Reaps the program if it has ended since the last call: true that one time. Its counters
    // of /proc/<pid>/io are read first, while it is still there to read, and what libfaketime
    // left of it removed (frozen_clock.h).
    bool reapNow();
    // Kills the program's process group (whatever it started goes with it) and reaps it, if it
    // still runs.
    void killAndReap();

    // The terminal goes away, or the parent needs no end of it.
    void closeMaster();
    void closeSlave();

    int master() const { return master_; }
    int slave() const { return slave_; }
    pid_t pid() const { return pid_; }
    bool exited() const { return exited_; }
    bool startFailed() const { return startFailed_; }
    // The wait status waitpid gave, valid once exited().
    int waitStatus() const { return status_; }
    // What the program read and wrote in all, as it ended (by itself, not killed); valid once
    // exited().
    const IoCounters& ioAtExit() const { return ioAtExit_; }
    // describeWaitStatus, or "still running".
    std::string describeStatus() const;
    const std::string& error() const { return error_; }

private:
    // Reaps the program, ended: what it leaves behind first, while its pid is still its own.
    void reap();

    int master_ = -1;
    int slave_ = -1;
    pid_t pid_ = -1;
    bool exited_ = false;
    bool startFailed_ = false;
    int status_ = 0;
    IoCounters ioAtExit_;
    std::string error_;
};

#endif
