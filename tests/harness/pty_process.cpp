/*
 * Runs a program on a pty of its own: openTerminal makes the master and slave pair, and spawn
 * forks, resets signals, sets up the session and standard streams, and execs. An exec failure
 * comes back through a close-on-exec pipe, so spawn knows before it returns whether the program
 * runs. send and drain move bytes to and from the non-blocking master. reapNow, killAndReap and
 * reap end the child's life; exited_ keeps each from waiting on a pid twice, and the destructor
 * kills and reaps before closing both ends.
 */
#include "pty_process.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include "frozen_clock.h"

bool openTerminal(int cols, int rows, int* master, int* slave, std::string* error) {
    winsize size{};
    size.ws_col = (unsigned short)cols;
    size.ws_row = (unsigned short)rows;
    if (openpty(master, slave, nullptr, nullptr, &size) != 0) {
        *error = std::string("openpty: ") + strerror(errno);
        return false;
    }
    // Non-blocking, so readAvailable and send return at once instead of hanging when nothing is
    // ready or the pty's buffer is full.
    fcntl(*master, F_SETFL, fcntl(*master, F_GETFL) | O_NONBLOCK);
    // The copies the child gets on 0, 1 and 2 through login_tty or dup2 do not carry this flag, so
    // only those survive its exec.
    fcntl(*master, F_SETFD, FD_CLOEXEC);
    fcntl(*slave, F_SETFD, FD_CLOEXEC);
    return true;
}

bool readAvailable(int fd, const std::function<void(const char*, size_t)>& take) {
    if (fd < 0) return false;
    bool any = false;
    char buffer[65536];
    for (;;) {
        // Reads until a read yields nothing: end of file, EAGAIN from a non-blocking fd, or any
        // other error ends the loop; only EINTR retries.
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            take(buffer, (size_t)n);
            any = true;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return any;
        }
    }
}

void waitReadable(int fd, int ms) {
    pollfd in = {fd, POLLIN, 0};
    // poll's result is ignored: readiness and timeout look the same to callers, which simply try
    // reading again.
    poll(&in, 1, ms);
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(&s[0]);
    p.push_back(nullptr);
    return p;
}

std::string describeWaitStatus(int status) {
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    // Neither exited nor killed, e.g. stopped: the raw number is shown.
    return "wait status " + std::to_string(status);
}

PtyProcess::~PtyProcess() {
    killAndReap();
    closeMaster();
    closeSlave();
}

bool PtyProcess::open(int cols, int rows) {
    return openTerminal(cols, rows, &master_, &slave_, &error_);
}

bool PtyProcess::spawn(const std::string& program, std::vector<std::string> argv,
                       std::vector<std::string> env, const ChildSetup& setup) {
    // Everything the child needs is made before fork(): after it, only async-signal-safe calls.
    std::vector<char*> args = pointersTo(argv);
    std::vector<char*> envp = pointersTo(env);
    sigset_t mask;
    sigemptyset(&mask);
    for (int s : setup.blocked) sigaddset(&mask, s);
    // Both ends close on exec, so a successful execve closes the child's write end and the
    // parent's read sees end of file; a failed one writes errno there first.
    int execFailure[2];
    if (pipe2(execFailure, O_CLOEXEC) != 0) {
        error_ = std::string("pipe2: ") + strerror(errno);
        return false;
    }
    pid_ = fork();
    if (pid_ < 0) {
        error_ = std::string("fork: ") + strerror(errno);
        close(execFailure[0]);
        close(execFailure[1]);
        return false;
    }
    if (pid_ == 0) {
        close(execFailure[0]);
        // Dispositions set to ignore survive exec, so each is reset here; SIGKILL and SIGSTOP
        // cannot be changed and are left out.
        for (int s = 1; s < NSIG; ++s)
            if (s != SIGKILL && s != SIGSTOP) signal(s, SIG_DFL);
        for (int s : setup.ignored) signal(s, SIG_IGN);
        // The mask also survives exec, so the program starts with exactly setup.blocked blocked.
        sigprocmask(SIG_SETMASK, &mask, nullptr);
        rlimit noCore = {0, 0};
        // Core size limit 0 on both soft and hard values: a crash leaves no core file.
        setrlimit(RLIMIT_CORE, &noCore);
        if (setup.controllingTerminal) {
            // A new session with the pty slave as its controlling terminal, on fds 0, 1 and 2.
            if (login_tty(slave_) != 0) _exit(126);
        } else {
            // A new session without one: a terminal already open does not become it.
            setsid();
            // setsid cannot fail here, as a freshly forked child never leads a process group;
            // without TIOCSCTTY the slave stays an ordinary open file, not the controlling
            // terminal.
            for (int fd = 0; fd <= 2; ++fd) dup2(slave_, fd);
        }
        // The redirections come after the pty is put on 0 to 2, so each replaces only its own
        // stream; setup.closed comes last, so a listed descriptor is closed even when just made
        // one of these.
        if (setup.stdinFd >= 0) dup2(setup.stdinFd, STDIN_FILENO);
        if (setup.stdoutFd >= 0) dup2(setup.stdoutFd, STDOUT_FILENO);
        if (setup.stderrFd >= 0) dup2(setup.stderrFd, STDERR_FILENO);
        for (int fd : setup.closed) close(fd);
        execve(program.c_str(), args.data(), envp.data());
        // errno is saved before write can change it; _exit keeps the child from running the
        // parent's exit handlers or flushing its copied stdio buffers.
        int error = errno;
        ssize_t ignored = write(execFailure[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    close(execFailure[1]);
    int error = 0;
    ssize_t got;
    // A read of 0 means the exec succeeded (its close-on-exec write end went away); a full int
    // means it failed with that error.
    do {
        got = read(execFailure[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(execFailure[0]);
    if (got == (ssize_t)sizeof error) {
        error_ = "cannot run " + program + ": " + strerror(error);
        // Reaped at once, so exited() holds and the destructor does not try to kill it.
        waitpid(pid_, &status_, 0);
        exited_ = true;
        startFailed_ = true;
        return false;
    }
    return true;
}

size_t PtyProcess::send(const std::string& bytes, const std::function<void()>& whileFull) {
    size_t done = 0;
    // Stops early once the master is closed.
    while (done < bytes.size() && master_ >= 0) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += (size_t)n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            // The child may be blocked writing to us: whileFull lets the caller read its output,
            // then up to 10 ms is spent waiting for room. EINTR takes this path too.
            whileFull();
            pollfd out = {master_, POLLOUT, 0};
            poll(&out, 1, 10);
        } else {
            // Any other error, such as the slave side gone: the bytes written so far are returned.
            break;
        }
    }
    return done;
}

bool PtyProcess::drain(const std::function<void(const char*, size_t)>& take) const {
    return readAvailable(master_, take);
}

bool PtyProcess::reapNow() {
    if (pid_ <= 0 || exited_) return false;
    // Ended but not yet reaped, it still has its counters to read, and its pid.
    siginfo_t ended{};
    // WNOWAIT leaves the ended child a zombie, so its /proc/<pid>/io is still readable and its pid
    // not yet reusable; with WNOHANG a still-running child leaves si_pid at 0.
    if (waitid(P_PID, (id_t)pid_, &ended, WEXITED | WNOHANG | WNOWAIT) != 0 || ended.si_pid != pid_)
        return false;
    ioCounters(pid_, &ioAtExit_);
    reap();
    return true;
}

void PtyProcess::reap() {
    // Cleanup happens before waitpid, while the pid still names this child and not some new
    // process.
    removeFrozenClockLeftovers(pid_);
    waitpid(pid_, &status_, 0);
    exited_ = true;
}

void PtyProcess::killAndReap() {
    if (pid_ <= 0 || exited_) return;
    // The program leads a process group of its own: whatever it started goes with it.
    kill(-pid_, SIGKILL);
    kill(pid_, SIGKILL);
    siginfo_t ended{};
    waitid(P_PID, (id_t)pid_, &ended, WEXITED | WNOWAIT);
    reap();
}

void PtyProcess::closeMaster() {
    if (master_ >= 0) close(master_);
    // -1 makes repeated calls, and the destructor after them, close nothing twice.
    master_ = -1;
}

void PtyProcess::closeSlave() {
    if (slave_ >= 0) close(slave_);
    slave_ = -1;
}

std::string PtyProcess::describeStatus() const {
    return exited_ ? describeWaitStatus(status_) : "still running";
}
