// The programs a terminal test starts beside the game (an X server, xterm, tmux, the tools that
// take and read screenshots): each in a process group of its own, so that it and whatever it
// starts go together, and each gone when the test ends, pass or fail.
#ifndef DOTGOLD_TERMINALS_PROCESSES_H
#define DOTGOLD_TERMINALS_PROCESSES_H

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

using std::chrono::milliseconds;

// A program that runs while the test does: started with argv (argv[0] looked up on PATH) and
// this process's environment with `env` merged in (environment.h), standard input /dev/null,
// standard output and error to `log`, and extraFd (when not -1) left open in it under the same
// number. Ended with its process group by the destructor: SIGTERM, and SIGKILL if it has not
// gone within a second.
class BackgroundProcess {
public:
    BackgroundProcess(std::vector<std::string> argv, std::vector<std::string> env, std::string log,
                      int extraFd = -1);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    // False, with error() telling why, when it could not be run.
    bool started() const { return pid_ > 0; }
    // Reaps it if it has ended: false then.
    bool running();
    std::string describeEnd() const;
    const std::string& error() const { return error_; }
    // What it has written to its log so far: for failure messages.
    std::string log() const;

private:
    pid_t pid_ = -1;
    bool ended_ = false;
    int status_ = 0;
    std::string logPath_;
    std::string error_;
};

// A command run to its end, with a deadline; what it wrote.
struct CommandResult {
    bool ran = false;  // it was started and ended within the deadline
    int status = 0;    // its wait status
    std::string out;
    std::string err;
    bool succeeded() const;
    // "exit 1: <its standard error>", "did not end within 5000 ms", ...: for failure messages.
    std::string describe() const;
};
// argv[0] looked up on PATH, standard input /dev/null, `env` merged into this process's
// environment. Killed with its process group at the deadline.
CommandResult runCommand(const std::vector<std::string>& argv, milliseconds deadline,
                         const std::vector<std::string>& env = {});

#endif
