#include "terminal_run.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <fstream>
#include <sstream>

#include "placements.h"

extern char** environ;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string proc(pid_t pid, const char* entry) {
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

std::string withExisting(const char* name, const std::string& add, char separator) {
    const char* now = getenv(name);
    return std::string(name) + "=" + (now && *now ? std::string(now) + separator : "") + add;
}

// The process sleeps in a wait for input that has no time limit: nothing happens until a key
// comes (or a signal). A timed wait, such as the pause after a lone ESC, is not one.
bool waitingForGood(pid_t pid) {
    std::string stat = readFile(proc(pid, "stat"));
    size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'S')
        return false;
    std::istringstream call(readFile(proc(pid, "syscall")));
    long number = -1;
    unsigned long long arg[3] = {0, 0, 0};
    call >> number;
    for (auto& a : arg) call >> std::hex >> a;
    if (!call) return false;
    switch (number) {
        case SYS_poll:
            return (int)arg[2] < 0;
        case SYS_ppoll:
            return arg[2] == 0;
        case SYS_read:
            return true;
        default:
            return false;
    }
}

unsigned long long bytesRead(pid_t pid) {
    std::istringstream io(readFile(proc(pid, "io")));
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

void nonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Reads what is there; true if anything came.
bool readAll(int fd, std::string& into, VtermScreen* screen) {
    if (fd < 0) return false;
    bool any = false;
    char buffer[4096];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, (size_t)n);
            if (screen) screen->feed(buffer, (size_t)n);
            any = true;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return any;
        }
    }
}

}  // namespace

time_t quietClock() {
    auto inTheWay = [](Cell c) { return c == Cell{5, 10} || c == Cell{6, 10} || c.y <= 2; };
    static const auto clock = findClock(
        [&](const Placements& p) {
            for (const Cell& d : p.dots)
                if (inTheWay(d)) return false;
            return !inTheWay(p.gold);
        },
        searchFrom, searchSpan);
    return clock.value();
}

Launch game(time_t frozenClock) {
    Launch l;
    l.argv = {DOTGOLD_PROGRAM};
    l.env = {"TERM=xterm-256color"};
    if (frozenClock != 0) {
        tm utc;
        gmtime_r(&frozenClock, &utc);
        char text[32];
        strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &utc);
        l.env.push_back(withExisting("LD_PRELOAD", FAKETIME_LIBRARY, ':'));
        l.env.push_back(std::string("FAKETIME=") + text);
        // The pause after a lone ESC is timed on the monotonic clock: it must run.
        l.env.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
        l.env.push_back("TZ=UTC");
        // AddressSanitizer wants to be the first library loaded, and libfaketime is.
        l.env.push_back(withExisting("ASAN_OPTIONS", "verify_asan_link_order=0", ':'));
    }
    return l;
}

Launch gameAsJob(time_t frozenClock) {
    Launch l = game(frozenClock);
    l.argv.insert(l.argv.begin(), JOB_HOST);
    return l;
}

Picture Picture::of(const VtermScreen& screen) {
    Picture p;
    p.cols = screen.cols();
    p.rows = screen.rows();
    for (int y = 0; y < p.rows; ++y)
        for (int x = 0; x < p.cols; ++x)
            p.cells.push_back({screen.codePoint(x, y), screen.foreground(x, y), screen.background(x, y)});
    p.cursorX = screen.cursorX();
    p.cursorY = screen.cursorY();
    return p;
}

Picture Picture::part(int x0, int y0, int partCols, int partRows) const {
    Picture p;
    p.cols = partCols;
    p.rows = partRows;
    for (int y = y0; y < y0 + partRows; ++y)
        for (int x = x0; x < x0 + partCols; ++x) p.cells.push_back(at(x, y));
    p.cursorX = cursorX - x0;
    p.cursorY = cursorY - y0;
    return p;
}

Picture Picture::grown(int newCols, int newRows) const {
    Picture g = *this;
    g.cols = newCols;
    g.rows = newRows;
    g.cells.assign((size_t)(newCols * newRows), Look{' ', 7, 0});
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) g.cells[(size_t)(y * newCols + x)] = at(x, y);
    return g;
}

std::string Picture::text() const {
    std::string s;
    for (int y = 0; y < rows; ++y) {
        std::string row;
        size_t kept = 0;
        for (int x = 0; x < cols; ++x) {
            uint32_t g = at(x, y).glyph;
            row += utf8(g);
            if (g != ' ') kept = row.size();
        }
        row.resize(kept);
        s += row + "\n";
    }
    return s;
}

std::string Picture::differences(const Picture& o) const {
    std::ostringstream d;
    if (cols != o.cols || rows != o.rows) {
        d << "size " << cols << "x" << rows << " vs " << o.cols << "x" << o.rows << "\n";
    } else {
        int shown = 0;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < cols; ++x)
                if (!(at(x, y) == o.at(x, y)) && shown++ < 8)
                    d << "cell (" << x << "," << y << "): U+" << std::hex << at(x, y).glyph << std::dec
                      << " fg " << at(x, y).fg << " bg " << at(x, y).bg << " vs U+" << std::hex
                      << o.at(x, y).glyph << std::dec << " fg " << o.at(x, y).fg << " bg "
                      << o.at(x, y).bg << "\n";
        if (cursorX != o.cursorX || cursorY != o.cursorY)
            d << "cursor (" << cursorX << "," << cursorY << ") vs (" << o.cursorX << "," << o.cursorY
              << ")\n";
    }
    if (d.str().empty()) return "";
    return d.str() + "one:\n" + text() + "other:\n" + o.text();
}

TerminalRun::TerminalRun(Launch launch)
    : launch_(std::move(launch)), screen_(new VtermScreen(launch_.cols, launch_.rows)) {}

TerminalRun::~TerminalRun() {
    if (pid_ > 0 && !exited_) {
        // The program leads a process group of its own: a job it started goes with it.
        kill(-pid_, SIGKILL);
        if (watched_ > 0 && watched_ != pid_) kill(-watched_, SIGKILL);
        kill(pid_, SIGKILL);
        int status;
        waitpid(pid_, &status, 0);
    }
    for (int fd : {master_, slave_, outMaster_, outSlave_, fileFd_, pipeRead_})
        if (fd >= 0) close(fd);
    if (!filePath_.empty()) unlink(filePath_.c_str());
}

bool TerminalRun::start() {
    winsize size{};
    size.ws_col = (unsigned short)launch_.cols;
    size.ws_row = (unsigned short)launch_.rows;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        error_ = std::string("openpty: ") + strerror(errno);
        return false;
    }
    nonBlocking(master_);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    int outputFd = -1;
    int pipeWrite = -1;
    switch (launch_.output) {
        case Output::terminal:
            break;
        case Output::otherTerminal:
            if (openpty(&outMaster_, &outSlave_, nullptr, nullptr, &size) != 0) {
                error_ = std::string("openpty: ") + strerror(errno);
                return false;
            }
            nonBlocking(outMaster_);
            fcntl(outSlave_, F_SETFD, FD_CLOEXEC);
            outputFd = outSlave_;
            break;
        case Output::file: {
            const char* dir = getenv("TMPDIR");
            std::string path = std::string(dir && *dir ? dir : "/tmp") + "/dotgold-output-XXXXXX";
            fileFd_ = mkstemp(&path[0]);
            if (fileFd_ < 0) {
                error_ = std::string("mkstemp: ") + strerror(errno);
                return false;
            }
            filePath_ = path;
            fcntl(fileFd_, F_SETFD, FD_CLOEXEC);
            outputFd = fileFd_;
            break;
        }
        case Output::pipe: {
            int p[2];
            if (pipe2(p, O_CLOEXEC) != 0) {
                error_ = std::string("pipe2: ") + strerror(errno);
                return false;
            }
            pipeRead_ = p[0];
            pipeWrite = p[1];
            nonBlocking(pipeRead_);
            outputFd = pipeWrite;
            break;
        }
    }
    tcgetattr(outSlave_ >= 0 ? outSlave_ : slave_, &modesBefore_);
    tcgetattr(slave_, &keyModesBefore_);
    int nullFd = launch_.inputFromNull ? open("/dev/null", O_RDONLY | O_CLOEXEC) : -1;

    // Everything the child needs is made before fork(): after it, only async-signal-safe calls.
    std::vector<std::string> env = mergedEnvironment(launch_.env);
    std::vector<char*> envp = pointersTo(env);
    std::vector<char*> argv = pointersTo(launch_.argv);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int s : launch_.blocked) sigaddset(&blocked, s);
    int execFailure[2];
    if (pipe2(execFailure, O_CLOEXEC) != 0) {
        error_ = std::string("pipe2: ") + strerror(errno);
        return false;
    }
    pid_ = fork();
    if (pid_ < 0) {
        error_ = std::string("fork: ") + strerror(errno);
        return false;
    }
    if (pid_ == 0) {
        close(execFailure[0]);
        for (int s = 1; s < NSIG; ++s)
            if (s != SIGKILL && s != SIGSTOP) signal(s, SIG_DFL);
        for (int s : launch_.ignored) signal(s, SIG_IGN);
        sigprocmask(SIG_SETMASK, &blocked, nullptr);
        // A crash the tests ask for leaves no core file behind.
        rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        // A new session with the pty as its controlling terminal, on fds 0, 1 and 2.
        if (login_tty(slave_) != 0) _exit(126);
        if (outputFd >= 0) dup2(outputFd, STDOUT_FILENO);
        if (nullFd >= 0) dup2(nullFd, STDIN_FILENO);
        execve(launch_.argv[0].c_str(), argv.data(), envp.data());
        int error = errno;
        ssize_t ignored = write(execFailure[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    watched_ = pid_;
    close(execFailure[1]);
    if (pipeWrite >= 0) close(pipeWrite);
    if (nullFd >= 0) close(nullFd);
    int error = 0;
    ssize_t got;
    do {
        got = read(execFailure[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    close(execFailure[0]);
    if (got == (ssize_t)sizeof error) {
        error_ = "cannot run " + launch_.argv[0] + ": " + strerror(error);
        waitpid(pid_, &status_, 0);
        exited_ = true;
        return false;
    }
    return true;
}

void TerminalRun::send(const std::string& bytes, bool readByWatched) {
    if (readByWatched && sentSince_ == 0 && !exited_) readBeforeSend_ = bytesRead(watched_);
    size_t done = 0;
    while (done < bytes.size() && master_ >= 0) {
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
    if (readByWatched) sentSince_ += done;
}

void TerminalRun::sendWhenTaken(const std::string& bytes) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!inputTaken() && !reap() && std::chrono::steady_clock::now() < end) {
        drain();
        pollfd in = {master_, POLLIN, 0};
        poll(&in, 1, 1);
    }
    send(bytes);
}

void TerminalRun::resize(int cols, int rows) {
    winsize size{};
    size.ws_col = (unsigned short)cols;
    size.ws_row = (unsigned short)rows;
    drain();
    screen_->resize(cols, rows);
    ioctl(master_, TIOCSWINSZ, &size);
}

void TerminalRun::hangUp() {
    drain();
    close(master_);
    master_ = -1;
}

void TerminalRun::closePipe() {
    if (pipeRead_ >= 0) close(pipeRead_);
    pipeRead_ = -1;
}

bool TerminalRun::drain() {
    bool any = false;
    if (outMaster_ >= 0) {
        std::string discarded;  // the key terminal shows nothing of the game then
        any |= readAll(master_, discarded, nullptr);
        any |= readAll(outMaster_, transcript_, screen_.get());
    } else {
        any |= readAll(master_, transcript_, screen_.get());
    }
    any |= readAll(pipeRead_, piped_, nullptr);
    return any;
}

bool TerminalRun::reap() {
    if (exited_) return true;
    if (pid_ <= 0) return false;
    if (waitpid(pid_, &status_, WNOHANG) == pid_) {
        exited_ = true;
        drain();
    }
    return exited_;
}

bool TerminalRun::inputTaken() const {
    int pending = 0;
    if (ioctl(slave_, FIONREAD, &pending) != 0 || pending != 0) return false;
    return bytesRead(watched_) >= readBeforeSend_ + sentSince_;
}

bool TerminalRun::waitIdle(milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        drain();
        if (reap()) {
            error_ = "the program ended (" + describeStatus() + ") instead of waiting for a key";
            return false;
        }
        if (inputTaken() && waitingForGood(watched_)) {
            drain();
            // Still asleep after its last output was taken: nothing more comes until a key.
            if (waitingForGood(watched_)) {
                sentSince_ = 0;
                return true;
            }
        }
        if (std::chrono::steady_clock::now() >= end) {
            error_ = "the program did not settle waiting for a key";
            return false;
        }
        pollfd in = {master_, POLLIN, 0};
        poll(&in, 1, 1);
    }
}

bool TerminalRun::waitFor(const std::function<bool(const VtermScreen&)>& pred,
                          milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        drain();
        if (pred(*screen_)) return true;
        if (reap()) {
            error_ = "the program ended (" + describeStatus() + ") before the screen matched";
            return pred(*screen_);
        }
        if (std::chrono::steady_clock::now() >= end) {
            error_ = "the screen did not match in time";
            return false;
        }
        pollfd in = {outMaster_ >= 0 ? outMaster_ : master_, POLLIN, 0};
        poll(&in, 1, 5);
    }
}

std::string TerminalRun::waitForPicture(const Picture& want, milliseconds deadline) {
    std::string difference;
    if (waitFor(
            [&](const VtermScreen& s) {
                difference = want.differences(Picture::of(s));
                return difference.empty();
            },
            deadline))
        return "";
    return difference.empty() ? why() : difference + why();
}

bool TerminalRun::waitExit(milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        drain();
        if (reap()) return true;
        if (std::chrono::steady_clock::now() >= end) {
            error_ = "the program did not end in time";
            return false;
        }
        pollfd in = {outMaster_ >= 0 ? outMaster_ : master_, POLLIN, 0};
        poll(&in, 1, 5);
    }
}

std::string TerminalRun::describeStatus() const {
    if (!exited_) return "still running";
    if (WIFEXITED(status_)) return "exit " + std::to_string(WEXITSTATUS(status_));
    if (WIFSIGNALED(status_)) return "signal " + std::to_string(WTERMSIG(status_));
    return "wait status " + std::to_string(status_);
}

std::string TerminalRun::redirected() {
    drain();
    if (pipeRead_ >= 0) return piped_;
    return filePath_.empty() ? "" : readFile(filePath_);
}

termios TerminalRun::outputModesNow() const {
    termios t{};
    tcgetattr(outSlave_ >= 0 ? outSlave_ : slave_, &t);
    return t;
}

termios TerminalRun::keyModesNow() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
}

void TerminalRun::setKeyModes(const termios& modes) { tcsetattr(slave_, TCSANOW, &modes); }

std::string TerminalRun::why() const {
    return error_ + " [" + describeStatus() + "]\nscreen:\n" + screen_->dump();
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void spoilCursorAndColours(VtermScreen& screen) { screen.feed("\x1b[?25l\x1b[31;44m"); }

std::string coloursOfTextFromNowOn(VtermScreen& screen) {
    int x = screen.cursorX(), y = screen.cursorY();
    screen.feed("X");
    return std::to_string(screen.foreground(x, y)) + "/" + std::to_string(screen.background(x, y));
}

pid_t onlyChildOf(pid_t pid) {
    // From every process's parent in /proc: that needs no kernel option, unlike .../children.
    DIR* dir = opendir("/proc");
    if (!dir) return -1;
    pid_t child = -1;
    int found = 0;
    while (dirent* entry = readdir(dir)) {
        if (!isdigit((unsigned char)entry->d_name[0])) continue;
        std::string stat = readFile(std::string("/proc/") + entry->d_name + "/stat");
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream fields(stat.substr(close + 1));
        char state;
        long parent = -1;
        if (fields >> state >> parent && parent == pid) {
            child = (pid_t)atol(entry->d_name);
            ++found;
        }
    }
    closedir(dir);
    return found == 1 ? child : -1;
}

Memory memoryOf(pid_t pid) {
    std::istringstream status(readFile(proc(pid, "status")));
    Memory m;
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string name;
        long kb = -1;
        fields >> name >> kb;
        if (name == "VmRSS:") m.rssKb = kb;
        if (name == "VmHWM:") m.hwmKb = kb;
    }
    return m;
}
