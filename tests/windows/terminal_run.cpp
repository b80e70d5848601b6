#include "terminal_run.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

extern char** environ;

std::vector<std::string> mergedEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& x : extra)
            if (x.substr(0, x.find('=')) == name) replaced = true;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(&s[0]);
    p.push_back(nullptr);
    return p;
}

TerminalRun::TerminalRun(std::vector<std::string> argv, std::vector<std::string> extraEnv, int cols, int rows)
    : argv_(std::move(argv)), extraEnv_(std::move(extraEnv)), screen_(cols, rows) {}

TerminalRun::~TerminalRun() {
    if (pid_ > 0 && !exited_) {
        // The program leads a session and a process group of its own.
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        int status;
        waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) close(master_);
}

bool TerminalRun::start() {
    winsize size{};
    size.ws_col = (unsigned short)screen_.cols();
    size.ws_row = (unsigned short)screen_.rows();
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
        error_ = std::string("openpty: ") + strerror(errno);
        return false;
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);

    // Made before fork(): after it, the child makes only async-signal-safe calls.
    std::vector<std::string> env = mergedEnvironment(extraEnv_);
    std::vector<char*> envp = pointersTo(env);
    std::vector<char*> args = pointersTo(argv_);
    int failure[2];
    if (pipe2(failure, O_CLOEXEC) != 0) {
        error_ = std::string("pipe2: ") + strerror(errno);
        close(slave);
        return false;
    }
    pid_ = fork();
    if (pid_ < 0) {
        error_ = std::string("fork: ") + strerror(errno);
        close(slave);
        close(failure[0]);
        close(failure[1]);
        return false;
    }
    if (pid_ == 0) {
        close(failure[0]);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        if (login_tty(slave) != 0) _exit(126);
        execve(args[0], args.data(), envp.data());
        int error = errno;
        ssize_t ignored = write(failure[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    close(slave);
    close(failure[1]);
    int error = 0;
    ssize_t got;
    do {
        got = read(failure[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(failure[0]);
    if (got == (ssize_t)sizeof error) {
        error_ = "cannot run " + argv_[0] + ": " + strerror(error);
        int status;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return false;
    }
    return true;
}

void TerminalRun::send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += (size_t)n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            drain();  // the program may be blocked writing to us
            pollfd out = {master_, POLLOUT, 0};
            poll(&out, 1, 10);
        } else {
            break;
        }
    }
}

void TerminalRun::drain() {
    char buffer[4096];
    for (;;) {
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            screen_.feed(buffer, (size_t)n);
            output_.append(buffer, (size_t)n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

bool TerminalRun::reap() {
    if (pid_ <= 0 || exited_) return exited_;
    if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        exited_ = true;
        drain();
    }
    return exited_;
}

bool TerminalRun::waitFor(const std::function<bool()>& pred, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        drain();
        if (pred()) return true;
        if (reap()) {
            if (pred()) return true;
            error_ = "the program ended (" + describeStatus() + ") before the awaited output came";
            return false;
        }
        if (std::chrono::steady_clock::now() >= end) {
            error_ = "the awaited output did not come within " + std::to_string(deadline.count()) + " ms";
            return false;
        }
        pollfd in = {master_, POLLIN, 0};
        poll(&in, 1, 10);
    }
}

bool TerminalRun::waitExit(std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        drain();
        if (reap()) return true;
        if (pid_ <= 0) {
            error_ = "the program never started";
            return false;
        }
        if (std::chrono::steady_clock::now() >= end) {
            error_ = "the program did not end within " + std::to_string(deadline.count()) + " ms";
            return false;
        }
        pollfd in = {master_, POLLIN, 0};
        poll(&in, 1, 10);
    }
}

bool TerminalRun::keysGoStraightThrough() const {
    // The master side reads the modes the two sides share.
    termios modes;
    if (master_ < 0 || tcgetattr(master_, &modes) != 0) return false;
    return (modes.c_lflag & (ICANON | ECHO)) == 0;
}

std::string TerminalRun::describeStatus() const {
    if (!exited_) return "still running";
    if (WIFEXITED(status_)) return "exit " + std::to_string(WEXITSTATUS(status_));
    if (WIFSIGNALED(status_)) return "signal " + std::to_string(WTERMSIG(status_));
    return "wait status " + std::to_string(status_);
}
