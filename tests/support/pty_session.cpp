#include "pty_session.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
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

// The state letter of /proc/.../stat: after the command name, which may hold spaces and
// parentheses of its own.
char stateOf(const std::string& statPath) {
    std::string stat = readFile(statPath);
    size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

// One thread asleep in a system call that waits for input with no time limit: then it stays
// asleep until the test types something. A timed wait (the key decoder's pause after a lone
// ESC, say) is not one: the thread wakes up by itself.
bool asleepForGood(const std::string& taskDir) {
    if (stateOf(taskDir + "/stat") != 'S') return false;
    std::istringstream call(readFile(taskDir + "/syscall"));
    long number = -1;
    call >> number;
    unsigned long long arg[6] = {0, 0, 0, 0, 0, 0};
    for (auto& a : arg) call >> std::hex >> a;
    if (!call) return false;  // "running", or a thread not in a system call
    switch (number) {
        case SYS_read:
        case SYS_readv:
            return true;
        case SYS_poll:
            return (int)arg[2] < 0;
        case SYS_ppoll:
            return arg[2] == 0;
        case SYS_select:
        case SYS_pselect6:
            return arg[4] == 0;
        case SYS_epoll_wait:
        case SYS_epoll_pwait:
            return (int)arg[3] < 0;
        case SYS_futex: {
            int op = (int)arg[1] & 127;  // without FUTEX_PRIVATE_FLAG and FUTEX_CLOCK_REALTIME
            return (op == 0 /* FUTEX_WAIT */ || op == 9 /* FUTEX_WAIT_BITSET */) && arg[3] == 0;
        }
        default:
            return false;
    }
}

// Every thread of the process waits for good: nothing will happen until it gets input.
bool blockedForGood(pid_t pid) {
    std::string tasks = "/proc/" + std::to_string(pid) + "/task";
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

// Bytes the process has read through read() and its kin, from any file.
unsigned long long bytesRead(pid_t pid) {
    std::istringstream io(readFile("/proc/" + std::to_string(pid) + "/io"));
    std::string name;
    unsigned long long value = 0;
    while (io >> name >> value)
        if (name == "rchar:") return value;
    return 0;
}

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

}  // namespace

PtySession::PtySession(std::string program, std::vector<std::string> args,
                       std::vector<std::string> extraEnv, int cols, int rows)
    : program_(std::move(program)),
      args_(std::move(args)),
      extraEnv_(std::move(extraEnv)),
      screen_(cols, rows) {
    if (args_.empty()) args_.push_back(program_);
}

PtySession::~PtySession() {
    if (running()) {
        // The program leads a process group of its own: whatever it started goes with it.
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        int status;
        waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
}

bool PtySession::start() {
    winsize size{};
    size.ws_col = (unsigned short)screen_.cols();
    size.ws_row = (unsigned short)screen_.rows();
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        error_ = std::string("openpty: ") + strerror(errno);
        return false;
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    tcgetattr(slave_, &modesBefore_);

    // Everything the child needs is made before fork(): after it, only async-signal-safe calls.
    std::vector<std::string> env = mergedEnvironment(extraEnv_);
    std::vector<char*> envp = pointersTo(env);
    std::vector<char*> argv = pointersTo(args_);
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
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        // A new session with the pty slave as its controlling terminal, on fds 0, 1 and 2.
        if (login_tty(slave_) != 0) _exit(126);
        execve(program_.c_str(), argv.data(), envp.data());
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
        error_ = "cannot run " + program_ + ": " + strerror(error);
        int status;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return false;
    }
    return true;
}

void PtySession::send(const std::string& bytes) {
    if (sentSince_ == 0 && running()) readBeforeSend_ = bytesRead(pid_);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += (size_t)n;
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            drain();  // the program may be stuck writing to us while we are stuck writing to it
            pollfd out = {master_, POLLOUT, 0};
            poll(&out, 1, 10);
        } else {
            break;
        }
    }
    sentSince_ += done;
}

bool PtySession::drain() {
    bool any = false;
    char buffer[4096];
    for (;;) {
        // A read that finds nothing first waits for the kernel to hand over what the program
        // wrote: EAGAIN here means the program's output so far is all on screen_.
        ssize_t n = read(master_, buffer, sizeof buffer);
        if (n > 0) {
            screen_.feed(buffer, (size_t)n);
            any = true;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return any;
        }
    }
}

bool PtySession::reap() {
    if (!running()) return exited_;
    int status;
    pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
        exited_ = true;
        waitStatus_ = status;
        drain();
        tcgetattr(slave_, &modesAfter_);
    }
    return exited_;
}

bool PtySession::inputTaken() const {
    int pending = 0;
    if (ioctl(slave_, FIONREAD, &pending) != 0 || pending != 0) return false;
    return bytesRead(pid_) >= readBeforeSend_ + sentSince_;
}

bool PtySession::waitIdle(std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        drain();
        if (reap()) {
            error_ = "the program ended (" + describeStatus() + ") instead of waiting for a key";
            return false;
        }
        if (inputTaken() && blockedForGood(pid_)) {
            drain();
            // Still asleep after the last output was taken: nothing more comes until a key.
            if (blockedForGood(pid_)) {
                sentSince_ = 0;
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

bool PtySession::waitFor(const std::function<bool(const VtermScreen&)>& pred,
                         std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        drain();
        if (pred(screen_)) return true;
        if (reap()) {
            if (pred(screen_)) return true;
            error_ = "the program ended (" + describeStatus() + ") before the screen matched";
            return false;
        }
        if (Clock::now() >= end) {
            error_ = "the screen did not match within " + std::to_string(deadline.count()) + " ms";
            return false;
        }
        pollfd in = {master_, POLLIN, 0};
        poll(&in, 1, 5);
    }
}

bool PtySession::waitExit(std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        drain();
        if (reap()) return true;
        if (pid_ <= 0) {
            error_ = "the program never started";
            return false;
        }
        if (Clock::now() >= end) {
            error_ = "the program did not end within " + std::to_string(deadline.count()) + " ms";
            return false;
        }
        pollfd in = {master_, POLLIN, 0};
        poll(&in, 1, 5);
    }
}

std::string PtySession::describeStatus() const {
    if (!exited_) return "still running";
    if (WIFEXITED(waitStatus_)) return "exit " + std::to_string(WEXITSTATUS(waitStatus_));
    if (WIFSIGNALED(waitStatus_)) return "signal " + std::to_string(WTERMSIG(waitStatus_));
    return "wait status " + std::to_string(waitStatus_);
}

std::string modesDifference(const termios& before, const termios& after) {
    std::ostringstream d;
    auto flags = [&](const char* name, tcflag_t b, tcflag_t a) {
        if (b != a) d << name << " " << std::hex << b << " -> " << a << std::dec << "; ";
    };
    flags("c_iflag", before.c_iflag, after.c_iflag);
    flags("c_oflag", before.c_oflag, after.c_oflag);
    flags("c_cflag", before.c_cflag, after.c_cflag);
    flags("c_lflag", before.c_lflag, after.c_lflag);
    for (int i = 0; i < NCCS; ++i)
        if (before.c_cc[i] != after.c_cc[i])
            d << "c_cc[" << i << "] " << (int)before.c_cc[i] << " -> " << (int)after.c_cc[i] << "; ";
    if (cfgetispeed(&before) != cfgetispeed(&after) || cfgetospeed(&before) != cfgetospeed(&after))
        d << "speed; ";
    return d.str();
}
