#include "pty_run.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string procPath(pid_t pid, const std::string& rest) {
    return "/proc/" + std::to_string(pid) + "/" + rest;
}

// The state letter of a stat file: after the command name, which may hold parentheses.
char stateOf(const std::string& stat) {
    size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// A thread asleep in a wait for input that has no time limit: it stays asleep until a key
// comes. A timed wait (the pause after a lone ESC) is not one.
bool asleepForGood(const std::string& taskDir) {
    if (stateOf(readFile(taskDir + "/stat")) != 'S') return false;
    std::istringstream call(readFile(taskDir + "/syscall"));
    long number = -1;
    call >> number;
    unsigned long long arg[6] = {0, 0, 0, 0, 0, 0};
    for (auto& a : arg) call >> std::hex >> a;
    if (!call) return false;
    switch (number) {
    case SYS_read:
        return true;
    case SYS_poll:
        return (int)arg[2] < 0;
    case SYS_ppoll:
        return arg[2] == 0;
    case SYS_pselect6:
        return arg[4] == 0;
    default:
        return false;
    }
}

bool blockedForGood(pid_t pid) {
    std::string tasks = procPath(pid, "task");
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return false;
    bool all = true;
    int seen = 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        ++seen;
        if (!asleepForGood(tasks + "/" + entry->d_name)) {
            all = false;
            break;
        }
    }
    closedir(dir);
    return all && seen > 0;
}

unsigned long long bytesRead(pid_t pid) {
    std::istringstream io(readFile(procPath(pid, "io")));
    std::string name;
    unsigned long long value = 0;
    while (io >> name >> value)
        if (name == "rchar:") return value;
    return 0;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings) p.push_back(&s[0]);
    p.push_back(nullptr);
    return p;
}

}  // namespace

std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const auto& c : changes)
            if (c.substr(0, c.find('=')) == name) replaced = true;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), changes.begin(), changes.end());
    return env;
}

PtyRun::PtyRun(std::vector<std::string> argv, std::vector<std::string> env, int cols, int rows)
    : argv_(std::move(argv)), env_(std::move(env)), cols_(cols), rows_(rows) {}

PtyRun::~PtyRun() {
    if (pid_ > 0 && !exited_) {
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        int status;
        waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
}

bool PtyRun::start() {
    winsize size{};
    size.ws_col = (unsigned short)cols_;
    size.ws_row = (unsigned short)rows_;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        error_ = std::string("openpty: ") + strerror(errno);
        return false;
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    std::vector<char*> argv = pointersTo(argv_);
    std::vector<char*> envp = pointersTo(env_);
    int execFailure[2];
    if (pipe2(execFailure, O_CLOEXEC) != 0) {
        error_ = std::string("pipe2: ") + strerror(errno);
        return false;
    }
    started_ = Clock::now();
    pid_ = fork();
    if (pid_ < 0) {
        error_ = std::string("fork: ") + strerror(errno);
        return false;
    }
    if (pid_ == 0) {
        close(execFailure[0]);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        if (login_tty(slave_) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        int error = errno;
        ssize_t ignored = write(execFailure[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    close(execFailure[1]);
    int error = 0;
    ssize_t got;
    do {
        got = read(execFailure[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(execFailure[0]);
    if (got == (ssize_t)sizeof error) {
        error_ = "cannot run " + argv_[0] + ": " + strerror(error);
        waitpid(pid_, &status_, 0);
        exited_ = true;
        return false;
    }
    return true;
}

pid_t PtyRun::programUnderTest() const {
    pid_t p = pid_;
    for (;;) {
        std::istringstream children(
            readFile(procPath(p, "task/" + std::to_string(p) + "/children")));
        pid_t child;
        if (!(children >> child)) return p;
        p = child;
    }
}

void PtyRun::type(const std::string& bytes) {
    if (typed_ == 0) {
        typedTo_ = programUnderTest();
        readBefore_ = bytesRead(typedTo_);
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += (size_t)n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            drain();
            pollfd out = {master_, POLLOUT, 0};
            poll(&out, 1, 10);
        } else {
            break;
        }
    }
    typed_ += done;
}

void PtyRun::drain() {
    char buffer[65536];
    for (;;) {
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0)
            output_.append(buffer, (size_t)n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return;
    }
}

bool PtyRun::reap() {
    if (exited_) return true;
    if (pid_ <= 0) return false;
    if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        exited_ = true;
        drain();
    }
    return exited_;
}

bool PtyRun::waitIdle(std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        drain();
        if (reap()) {
            error_ = argv_[0] + " ended instead of waiting for a key";
            return false;
        }
        pid_t program = programUnderTest();
        int pending = 0;
        bool taken =
            ioctl(slave_, FIONREAD, &pending) == 0 && pending == 0 &&
            (typed_ == 0 || (program == typedTo_ && bytesRead(program) >= readBefore_ + typed_));
        if (taken && blockedForGood(program)) {
            drain();
            if (blockedForGood(program)) {
                typed_ = 0;
                return true;
            }
        }
        if (Clock::now() >= end) {
            error_ = "the program did not settle waiting for a key within " +
                     std::to_string(deadline.count()) + " ms";
            return false;
        }
        pollfd in = {master_, POLLIN, 0};
        poll(&in, 1, 1);
    }
}

bool PtyRun::waitExit(std::chrono::milliseconds deadline, int* status) {
    const auto end = Clock::now() + deadline;
    while (!reap()) {
        if (Clock::now() >= end) {
            error_ = argv_[0] + " did not end within " + std::to_string(deadline.count()) + " ms";
            return false;
        }
        drain();
        pollfd in = {master_, POLLIN, 0};
        poll(&in, 1, 2);
    }
    *status = status_;
    return true;
}

bool PtyRun::waitFirstOutput(std::chrono::milliseconds deadline, Clock::time_point* when) {
    const auto end = Clock::now() + deadline;
    while (output_.empty()) {
        pollfd in = {master_, POLLIN, 0};
        int ready = poll(&in, 1, 1);
        if (ready > 0) {
            *when = Clock::now();
            drain();
            if (!output_.empty()) return true;
        }
        if (reap() || Clock::now() >= end) {
            error_ = argv_[0] + " wrote nothing";
            return false;
        }
    }
    *when = Clock::now();
    return true;
}
