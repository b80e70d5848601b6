/*
 * Runs a command in its own pseudo-terminal and decides when the program under test has taken a
 * key and settled. It finds that program by following the process tree down from the command,
 * compares its bytes read from /proc with the bytes typed, and checks that every thread sleeps in
 * a read or an untimed wait. Output is drained into output_ at each step of every wait. Call
 * start() first, then waitIdle() before each type().
 */
#include "pty_run.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>

#include <sstream>

#include "proc_files.h"

namespace {

// A thread asleep in a wait for input that has no time limit: it stays asleep until a key
// comes. A timed wait (the pause after a lone ESC) is not one.
bool asleepForGood(const std::string& taskDir) {
    SystemCall call;
    if (!asleepInCall(taskDir, &call)) return false;
    const auto& arg = call.arg;
    // read always blocks until input comes. poll's third argument is its timeout in milliseconds,
    // negative for none. The timeouts of ppoll and pselect6 are pointers, null for none.
    switch (call.number) {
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

bool blockedForGood(pid_t pid) { return everyThread(pid, asleepForGood); }

}  // namespace

std::vector<std::string> environmentWith(const std::vector<std::string>& changes) {
    return mergedEnvironment(changes);
}

PtyRun::PtyRun(std::vector<std::string> argv, std::vector<std::string> env, int cols, int rows)
    : argv_(std::move(argv)), env_(std::move(env)), cols_(cols), rows_(rows) {}

PtyRun::~PtyRun() = default;

bool PtyRun::start() {
    if (!proc_.open(cols_, rows_)) {
        error_ = proc_.error();
        return false;
    }
    // Taken before spawn, so the fork and exec count in the start-up time measured from started().
    started_ = Clock::now();
    if (!proc_.spawn(argv_[0], argv_, env_)) {
        error_ = proc_.error();
        return false;
    }
    return true;
}

// Follows the first child listed in /proc/<p>/task/<p>/children until a process has none. With no
// wrapper this is the command itself.
pid_t PtyRun::programUnderTest() const {
    pid_t p = proc_.pid();
    for (;;) {
        std::istringstream children(
            readFile(procPath(p, "task/" + std::to_string(p) + "/children")));
        pid_t child;
        if (!(children >> child)) return p;
        p = child;
    }
}

void PtyRun::type(const std::string& bytes) {
    // Only the first type() after a waitIdle() takes the baseline, so bytes sent in several calls
    // add up against it. waitIdle() sets typed_ back to 0.
    if (typed_ == 0) {
        typedTo_ = programUnderTest();
        readBefore_ = bytesRead(typedTo_);
    }
    typed_ += proc_.send(bytes, [this] { drain(); });
}

void PtyRun::drain() {
    proc_.drain([this](const char* bytes, size_t n) { output_.append(bytes, n); });
}

bool PtyRun::reap() {
    if (proc_.reapNow()) drain();
    return proc_.exited();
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
        // The input queue must be empty and the same process must have read everything typed since
        // the baseline. For example, with 100 bytes read before and 3 typed for an arrow, it must
        // have read 103 or more.
        bool taken =
            ioctl(proc_.slave(), FIONREAD, &pending) == 0 && pending == 0 &&
            (typed_ == 0 || (program == typedTo_ && bytesRead(program) >= readBefore_ + typed_));
        if (taken && blockedForGood(program)) {
            // A second look after draining: the program counts as settled only if every thread is
            // still asleep for good once its pending output has been read.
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
        proc_.waitOutput(1);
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
        proc_.waitOutput(2);
    }
    *status = proc_.waitStatus();
    return true;
}

bool PtyRun::waitFirstOutput(std::chrono::milliseconds deadline, Clock::time_point* when) {
    const auto end = Clock::now() + deadline;
    while (output_.empty()) {
        pollfd in = {proc_.master(), POLLIN, 0};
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
