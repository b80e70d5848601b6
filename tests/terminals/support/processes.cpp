/*
 * Runs programs for the tests, each in its own process group. BackgroundProcess starts a
 * long-lived program with its output in a log file and ends its group on destruction. runCommand
 * runs a command to completion, collecting stdout and stderr until a deadline. Both fork through
 * spawnGroup, and endGroup signals the whole group and reaps its leader.
 */
#include "processes.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "environment.h"
#include "proc_files.h"
#include "pty_process.h"
#include "wait_until.h"

namespace {

using Clock = std::chrono::steady_clock;

// Forks argv into a process group of its own with the given standard streams (each closed here
// after). Only async-signal-safe calls after fork(). -1, with *error, on failure.
pid_t spawnGroup(std::vector<std::string> argv, const std::vector<std::string>& env, int in,
                 int out, int err, int extraFd, std::string* error) {
    // The environment and argv pointer arrays are built before fork, since the child may only make
    // async-signal-safe calls.
    std::vector<std::string> merged = mergedEnvironment(env);
    std::vector<char*> args = pointersTo(argv);
    std::vector<char*> envp = pointersTo(merged);
    pid_t pid = fork();
    if (pid < 0) {
        *error = std::string("fork: ") + strerror(errno);
        return -1;
    }
    if (pid == 0) {
        setpgid(0, 0);
        // A test killed outright (a runner's time-out) takes its X server and xterm with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Handlers set to ignore and the blocked mask survive exec. Resetting them keeps the child
        // from inheriting the test runner's signal setup.
        for (int s = 1; s < NSIG; ++s)
            if (s != SIGKILL && s != SIGSTOP) signal(s, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // The dup2 copies lose close-on-exec, so they survive exec while the O_CLOEXEC originals
        // close.
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // Clearing FD_CLOEXEC lets extraFd reach the new program under the same number.
        if (extraFd >= 0) fcntl(extraFd, F_SETFD, 0);
        execvpe(args[0], args.data(), envp.data());
        // Exit code 127 marks a failed exec, which runCommand reports as "cannot run".
        _exit(127);
    }
    // The parent too, so that a kill of the group can never miss a child that has not yet run.
    setpgid(pid, pid);
    return pid;
}

// Kills a process group and reaps its leader: SIGTERM, then SIGKILL after `grace`.
int endGroup(pid_t pid, milliseconds grace) {
    // A negative pid signals the whole group.
    kill(-pid, SIGTERM);
    int status = 0;
    // Checks every 10 ms, for at most `grace`, whether the leader has exited.
    bool gone =
        waitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, grace, milliseconds(10));
    if (!gone) {
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    // Whatever of the group outlived its leader.
    kill(-pid, SIGKILL);
    // This is the leader's wait status. It stays 0 if waitpid reaped nothing.
    return status;
}

}  // namespace

BackgroundProcess::BackgroundProcess(std::vector<std::string> argv, std::vector<std::string> env,
                                     std::string log, int extraFd)
    : logPath_(std::move(log)) {
    // Both descriptors are close-on-exec so that other children do not inherit them. The log
    // serves as both stdout and stderr.
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int out = open(logPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0) {
        error_ = "cannot open /dev/null or " + logPath_ + ": " + strerror(errno);
    } else {
        pid_ = spawnGroup(std::move(argv), env, in, out, out, extraFd, &error_);
    }
    // The parent's copies are closed; the child keeps its own dup2'd ones.
    if (in >= 0) close(in);
    if (out >= 0) close(out);
}

BackgroundProcess::~BackgroundProcess() {
    // A process already reaped by running() is not signalled again.
    if (pid_ > 0 && !ended_) status_ = endGroup(pid_, milliseconds(1000));
}

bool BackgroundProcess::running() {
    if (pid_ <= 0 || ended_) return false;
    // ended_ stops any later waitpid on a pid that has already been reaped.
    if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        ended_ = true;
        // It may have left children behind in its group.
        kill(-pid_, SIGKILL);
    }
    return !ended_;
}

std::string BackgroundProcess::describeEnd() const {
    if (pid_ <= 0) return "never started";
    return ended_ ? describeWaitStatus(status_) : "still running";
}

std::string BackgroundProcess::log() const { return readFile(logPath_); }

bool CommandResult::succeeded() const {
    // Fails on a time-out, a spawn failure or a death by signal, as well as on a nonzero exit.
    return ran && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string CommandResult::describe() const {
    if (!ran) return err;
    return describeWaitStatus(status) + (err.empty() ? "" : ": " + err);
}

CommandResult runCommand(const std::vector<std::string>& argv, milliseconds deadline,
                         const std::vector<std::string>& env) {
    CommandResult r;
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(errPipe, O_CLOEXEC) != 0) {
        r.err = std::string("pipe2: ") + strerror(errno);
        return r;
    }
    std::string error;
    int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
    pid_t pid = spawnGroup(argv, env, in, outPipe[1], errPipe[1], -1, &error);
    // The parent must close its write ends, or read would never see end of file.
    for (int fd : {in, outPipe[1], errPipe[1]}) close(fd);
    if (pid < 0) {
        r.err = error;
        for (int fd : {outPipe[0], errPipe[0]}) close(fd);
        return r;
    }
    // Non-blocking reads let the inner loop stop at EAGAIN instead of waiting on one pipe.
    for (int fd : {outPipe[0], errPipe[0]}) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    const auto end = Clock::now() + deadline;
    int openOutputs = 2;
    int fds[2] = {outPipe[0], errPipe[0]};
    std::string* into[2] = {&r.out, &r.err};
    // The loop runs until both pipes reach end of file or the deadline passes.
    while (openOutputs > 0 && Clock::now() < end) {
        pollfd p[2] = {{fds[0], POLLIN, 0}, {fds[1], POLLIN, 0}};
        // Waits up to 20 ms. Both pipes are read afterwards whatever poll reports.
        poll(p, 2, 20);
        for (int i = 0; i < 2; ++i) {
            if (fds[i] < 0) continue;
            char buffer[65536];
            ssize_t n;
            while ((n = read(fds[i], buffer, sizeof buffer)) > 0)
                into[i]->append(buffer, (size_t)n);
            // Only n == 0 means end of file; an EAGAIN leaves the pipe open for the next round.
            if (n == 0) {
                close(fds[i]);
                fds[i] = -1;
                --openOutputs;
            }
        }
    }
    for (int fd : {fds[0], fds[1]})
        if (fd >= 0) close(fd);
    const bool finished =
        openOutputs == 0 &&
        waitUntil([&] { return waitpid(pid, &r.status, WNOHANG) == pid; },
                  std::chrono::duration_cast<milliseconds>(end - Clock::now()) + milliseconds(1),
                  milliseconds(5));
    if (!finished) {
        // With no grace, SIGKILL follows SIGTERM at once, and the leader is reaped.
        endGroup(pid, milliseconds(0));
        // ran stays false, so succeeded() is false and describe() returns this message.
        r.err = argv[0] + " did not end within " + std::to_string(deadline.count()) + " ms";
        return r;
    }
    r.ran = true;
    // A command that exec could not run ends with 127 and says nothing.
    if (WIFEXITED(r.status) && WEXITSTATUS(r.status) == 127 && r.err.empty())
        r.err = "cannot run " + argv[0];
    return r;
}
