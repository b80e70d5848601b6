/*
 * Runs a program in a pseudo-terminal through PtyProcess and feeds every byte it writes both to
 * the VtermScreen and to a raw copy. start opens the terminal at the screen's size, spawns the
 * program and closes the slave side. After that, send, waitFor and waitExit pull output in through
 * drain. Waits poll in 10 ms slices up to a deadline and leave their reason in error_.
 */
#include "terminal_run.h"

#include <termios.h>

TerminalRun::TerminalRun(std::vector<std::string> argv, std::vector<std::string> extraEnv, int cols, int rows)
    : argv_(std::move(argv)), extraEnv_(std::move(extraEnv)), screen_(cols, rows) {}

TerminalRun::~TerminalRun() = default;

bool TerminalRun::start() {
    if (!proc_.open(screen_.cols(), screen_.rows())) {
        error_ = proc_.error();
        return false;
    }
    bool started = proc_.spawn(argv_[0], argv_, mergedEnvironment(extraEnv_));
    // Only the program holds the slave side: the master sees the terminal close with it.
    proc_.closeSlave();
    if (!started) error_ = proc_.error();
    return started;
}

void TerminalRun::send(const std::string& bytes) { proc_.send(bytes, [this] { drain(); }); }

void TerminalRun::drain() {
    proc_.drain([this](const char* bytes, size_t n) {
        screen_.feed(bytes, n);
        output_.append(bytes, n);
    });
}

bool TerminalRun::reap() {
    // Output the program wrote just before it ended is read once more, so screen and output are
    // complete once exited holds.
    if (proc_.reapNow()) drain();
    return exited();
}

bool TerminalRun::waitFor(const std::function<bool()>& pred, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        drain();
        if (pred()) return true;
        if (reap()) {
            // The drain inside reap may have brought the awaited output, so pred gets a last look
            // before the end counts as a failure.
            if (pred()) return true;
            error_ = "the program ended (" + describeStatus() + ") before the awaited output came";
            return false;
        }
        if (std::chrono::steady_clock::now() >= end) {
            error_ = "the awaited output did not come within " + std::to_string(deadline.count()) + " ms";
            return false;
        }
        proc_.waitOutput(10);
    }
}

bool TerminalRun::waitExit(std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        drain();
        if (reap()) return true;
        // With no pid, or a failed start, there is nothing that could ever end, so waiting on
        // would only run out the deadline.
        if (proc_.pid() <= 0 || proc_.startFailed()) {
            error_ = "the program never started";
            return false;
        }
        if (std::chrono::steady_clock::now() >= end) {
            error_ = "the program did not end within " + std::to_string(deadline.count()) + " ms";
            return false;
        }
        proc_.waitOutput(10);
    }
}

bool TerminalRun::keysGoStraightThrough() const {
    // The master side reads the modes the two sides share.
    termios modes;
    if (proc_.master() < 0 || tcgetattr(proc_.master(), &modes) != 0) return false;
    // Both flags must be off: canonical mode alone, or echo alone, still gives false.
    return (modes.c_lflag & (ICANON | ECHO)) == 0;
}

std::string TerminalRun::describeStatus() const {
    return exited() ? describeWaitStatus(proc_.waitStatus()) : "still running";
}
