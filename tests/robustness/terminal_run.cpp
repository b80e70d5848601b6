/*
 * Runs a program under test in a pseudo-terminal and turns what it writes into an emulated screen,
 * a transcript and any redirected output, for the robustness tests to check. start() opens the pty
 * and the chosen output, records the terminal modes as they were, and spawns the program, which
 * becomes the watched process unless watch() names another. After start, send() types keys and
 * counts the bytes the watched process should read. The wait methods then loop between draining
 * output, reaping the child and polling until the screen matches, the program ends, or it sleeps
 * with all typed input taken. Picture snapshots screens and compares them.
 */
#include "terminal_run.h"

#include <ctype.h>
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <sstream>

#include "placements.h"
#include "proc_files.h"

namespace {

// Builds "NAME=value" with add appended to the variable's current value after separator, or alone
// when it is unset or empty: LD_PRELOAD unset gives "LD_PRELOAD=" followed by the faketime library
// path.
std::string withExisting(const char* name, const std::string& add, char separator) {
    const char* now = getenv(name);
    return std::string(name) + "=" + (now && *now ? std::string(now) + separator : "") + add;
}

// The process sleeps in a wait for input that has no time limit: nothing happens until a key
// comes (or a signal). A timed wait, such as the pause after a lone ESC, is not one.
bool waitingForGood(pid_t pid) {
    // asleepInCall reports the call the process sleeps in; if it does not, the process is not
    // waiting.
    SystemCall call;
    if (!asleepInCall("/proc/" + std::to_string(pid), &call)) return false;
    const auto& arg = call.arg;
    switch (call.number) {
        case SYS_poll:
            // poll's third argument is the timeout in milliseconds as an int, so the value is cast
            // before its sign is read; a negative one means no limit.
            return (int)arg[2] < 0;
        case SYS_ppoll:
            // ppoll's third argument points to the timeout; a null pointer means no limit.
            return arg[2] == 0;
        // A read sleeps until input comes, with no timeout of its own.
        case SYS_read:
            return true;
        default:
            return false;
    }
}

}  // namespace

time_t quietClock() {
    // The start cell (5, 10), the cell right of it, and any cell in rows 0 to 2 count as in the
    // way.
    auto inTheWay = [](Cell c) { return c == Cell{5, 10} || c == Cell{6, 10} || c.y <= 2; };
    // Static: the search runs only on the first call, and later calls reuse its result; the
    // predicate rejects a field if any dot or the gold lands in the way.
    static const auto clock = findClock(
        [&](const Placements& p) {
            for (const Cell& d : p.dots)
                if (inTheWay(d)) return false;
            return !inTheWay(p.gold);
        },
        searchFrom, searchSpan);
    return clock.value();
}

// A frozenClock of 0 leaves the real clock; any other value is handed to libfaketime as a
// wall-clock text.
Launch game(time_t frozenClock) {
    Launch l;
    l.argv = {DOTGOLD_PROGRAM};
    // A UTF-8 terminal that terminfo knows, whatever the environment the tests run in says.
    l.env = {"TERM=xterm-256color", "LC_ALL=C.UTF-8"};
    if (frozenClock != 0) {
        tm utc;
        // The text is formatted from UTC, and TZ=UTC below makes the program read it back as the
        // same instant.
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
    // job_host goes first, so it receives the game's path as its own first argument.
    l.argv.insert(l.argv.begin(), JOB_HOST);
    return l;
}

// Cells are stored row by row, at index y * cols + x, the order at() reads them in.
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
    // The cursor keeps its place on screen: at (12, 7) in the whole, it is (2, 2) in the part
    // taken from (10, 5).
    p.cursorX = cursorX - x0;
    p.cursorY = cursorY - y0;
    return p;
}

Picture Picture::grown(int newCols, int newRows) const {
    Picture g = *this;
    g.cols = newCols;
    g.rows = newRows;
    // Every cell is first set to the blank look given here, then the old cells are copied in at
    // the new row width: growing 80x25 to 100x30 moves cell (3, 2) from index 163 to 203. The
    // cursor stays where it was.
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
            // kept is the byte length up to the last non-space glyph, so trailing spaces are cut:
            // "ab  " becomes "ab".
            if (g != ' ') kept = row.size();
        }
        row.resize(kept);
        s += row + "\n";
    }
    return s;
}

std::string Picture::differences(const Picture& o) const {
    std::ostringstream d;
    // A size mismatch is reported alone; cells are compared only when both sizes agree.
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
    // Both texts follow, so a failure message shows the two screens.
    return d.str() + "one:\n" + text() + "other:\n" + o.text();
}

TerminalRun::TerminalRun(Launch launch)
    : launch_(std::move(launch)), screen_(new VtermScreen(launch_.cols, launch_.rows)) {}

TerminalRun::~TerminalRun() {
    // A job the program started leads a process group of its own: it goes too.
    if (proc_.pid() > 0 && !proc_.exited() && watched_ > 0 && watched_ != proc_.pid())
        kill(-watched_, SIGKILL);
    proc_.killAndReap();
    for (int fd : {outMaster_, outSlave_, fileFd_, pipeRead_})
        if (fd >= 0) close(fd);
    if (!filePath_.empty()) unlink(filePath_.c_str());
}

bool TerminalRun::start() {
    if (!proc_.open(launch_.cols, launch_.rows)) {
        error_ = proc_.error();
        return false;
    }
    ChildSetup setup;
    setup.allSignalsDefault = true;
    setup.ignored = launch_.ignored;
    setup.blocked = launch_.blocked;
    // A crash the tests ask for leaves no core file behind.
    setup.noCoreFile = true;
    int pipeWrite = -1;
    switch (launch_.output) {
        case Output::terminal:
            break;
        case Output::otherTerminal:
            if (!openTerminal(launch_.cols, launch_.rows, &outMaster_, &outSlave_, &error_))
                return false;
            setup.stdoutFd = outSlave_;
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
            // The file stays open here for redirected() to find; close-on-exec keeps this
            // descriptor from being inherited under its own number.
            fcntl(fileFd_, F_SETFD, FD_CLOEXEC);
            setup.stdoutFd = fileFd_;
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
            // Non-blocking, so draining the pipe returns at once when nothing is there.
            fcntl(pipeRead_, F_SETFL, fcntl(pipeRead_, F_GETFL) | O_NONBLOCK);
            setup.stdoutFd = pipeWrite;
            break;
        }
    }
    // Both mode sets are taken before the spawn, so they are the modes as they were before the
    // program ran.
    tcgetattr(outSlave_ >= 0 ? outSlave_ : proc_.slave(), &modesBefore_);
    tcgetattr(proc_.slave(), &keyModesBefore_);
    if (launch_.inputFromNull) setup.stdinFd = open("/dev/null", O_RDONLY | O_CLOEXEC);

    bool started = proc_.spawn(launch_.argv[0], launch_.argv, mergedEnvironment(launch_.env), setup);
    // The pid is recorded whenever there is one, even if spawn then reports failure, so the
    // destructor and waits still reach the process.
    if (proc_.pid() > 0) watched_ = proc_.pid();
    // The parent's write end must close, or the read end never sees end of file after the program
    // closes its own copy.
    if (pipeWrite >= 0) close(pipeWrite);
    if (setup.stdinFd >= 0) close(setup.stdinFd);
    if (!started) error_ = proc_.error();
    return started;
}

void TerminalRun::send(const std::string& bytes, bool readByWatched) {
    // The count of bytes already read is taken only at the first counted send since the last idle:
    // with 100 read and 3 sent, input counts as taken once 103 bytes have been read.
    if (readByWatched && sentSince_ == 0 && !proc_.exited()) readBeforeSend_ = bytesRead(watched_);
    // proc_.send is handed drain(), so output it collects meanwhile goes to the screen and
    // transcript.
    size_t done = proc_.send(bytes, [this] { drain(); });
    if (readByWatched) sentSince_ += done;
}

void TerminalRun::sendWhenTaken(const std::string& bytes) {
    const auto end = std::chrono::steady_clock::now() + patience;
    // If the program never takes its earlier input within patience, or ends, the bytes are sent
    // anyway.
    while (!inputTaken() && !reap() && std::chrono::steady_clock::now() < end) {
        drain();
        proc_.waitOutput(1);
    }
    send(bytes);
}

void TerminalRun::resize(int cols, int rows) {
    winsize size{};
    size.ws_col = (unsigned short)cols;
    size.ws_row = (unsigned short)rows;
    // Output written for the old size reaches the emulator first; the emulator is resized before
    // the pty, so what the program draws after the window-size change lands on the new size.
    drain();
    screen_->resize(cols, rows);
    ioctl(proc_.master(), TIOCSWINSZ, &size);
}

void TerminalRun::hangUp() {
    // Output already written is taken before the master closes, so it is not lost.
    drain();
    proc_.closeMaster();
}

void TerminalRun::closePipe() {
    if (pipeRead_ >= 0) close(pipeRead_);
    pipeRead_ = -1;
}

bool TerminalRun::drain() {
    bool any = false;
    auto toScreen = [this](const char* bytes, size_t n) {
        transcript_.append(bytes, n);
        screen_->feed(bytes, n);
    };
    if (outMaster_ >= 0) {
        // The key terminal shows nothing of the game then.
        any |= proc_.drain([](const char*, size_t) {});
        any |= readAvailable(outMaster_, toScreen);
    } else {
        any |= proc_.drain(toScreen);
    }
    any |= readAvailable(pipeRead_, [this](const char* bytes, size_t n) { piped_.append(bytes, n); });
    return any;
}

bool TerminalRun::reap() {
    // After a reap the last output is drained, so the final screen is complete.
    if (proc_.reapNow()) drain();
    return proc_.exited();
}

bool TerminalRun::inputTaken() const {
    int pending = 0;
    // Bytes still queued on the pty, or a failing ioctl, mean input is not yet taken.
    if (ioctl(proc_.slave(), FIONREAD, &pending) != 0 || pending != 0) return false;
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
        // Asleep with no time limit and all input taken; draining and checking again shows it did
        // not wake for output just taken.
        if (inputTaken() && waitingForGood(watched_)) {
            drain();
            // Still asleep after its last output was taken: nothing more comes until a key.
            if (waitingForGood(watched_)) {
                // The next counted send starts a new count from what has been read by then.
                sentSince_ = 0;
                return true;
            }
        }
        if (std::chrono::steady_clock::now() >= end) {
            error_ = "the program did not settle waiting for a key";
            return false;
        }
        proc_.waitOutput(1);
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
            // The exited program's final screen, drained by reap, can still match; error_ is set
            // either way.
            return pred(*screen_);
        }
        if (std::chrono::steady_clock::now() >= end) {
            error_ = "the screen did not match in time";
            return false;
        }
        waitReadable(outMaster_ >= 0 ? outMaster_ : proc_.master(), 5);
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
    // On failure, the difference from the last comparison, followed by the error and screen.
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
        waitReadable(outMaster_ >= 0 ? outMaster_ : proc_.master(), 5);
    }
}

std::string TerminalRun::describeStatus() const { return proc_.describeStatus(); }

std::string TerminalRun::redirected() {
    drain();
    // Pipe output comes from what drain collected; file output is read whole; other outputs give
    // "".
    if (pipeRead_ >= 0) return piped_;
    return filePath_.empty() ? "" : readFile(filePath_);
}

termios TerminalRun::outputModesNow() const {
    termios t{};
    tcgetattr(outSlave_ >= 0 ? outSlave_ : proc_.slave(), &t);
    return t;
}

termios TerminalRun::keyModesNow() const {
    termios t{};
    tcgetattr(proc_.slave(), &t);
    return t;
}

void TerminalRun::setKeyModes(const termios& modes) { tcsetattr(proc_.slave(), TCSANOW, &modes); }

std::string TerminalRun::why() const {
    return error_ + " [" + describeStatus() + "]\nscreen:\n" + screen_->dump();
}

bool endsWith(const std::string& s, const std::string& tail) {
    // False when tail is longer than s; an empty tail always matches.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// ESC[?25l hides the cursor, and SGR 31;44 sets a red foreground on a blue background.
void spoilCursorAndColours(VtermScreen& screen) { screen.feed("\x1b[?25l\x1b[31;44m"); }

std::string coloursOfTextFromNowOn(VtermScreen& screen) {
    int x = screen.cursorX(), y = screen.cursorY();
    // An X is fed to the emulator only, at the cursor, and that cell's colours are read back; the
    // emulator's screen and cursor change as a result.
    screen.feed("X");
    auto name = [](int colour) {
        return colour == VtermScreen::terminalDefault ? std::string("default") : std::to_string(colour);
    };
    return name(screen.foreground(x, y)) + "/" + name(screen.background(x, y));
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
        // The command name in stat is in parentheses and may itself contain spaces or ')', so
        // fields are read after the last ')': the state, then the parent pid.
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
    // No child, or more than one, gives -1.
    return found == 1 ? child : -1;
}

Memory memoryOf(pid_t pid) {
    std::istringstream status(readFile(procPath(pid, "status")));
    Memory m;
    std::string line;
    while (std::getline(status, line)) {
        std::istringstream fields(line);
        std::string name;
        long kb = -1;
        fields >> name >> kb;
        // Values are in kB; a line that is missing leaves its field at -1.
        if (name == "VmRSS:") m.rssKb = kb;
        if (name == "VmHWM:") m.hwmKb = kb;
    }
    return m;
}
