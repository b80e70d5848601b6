/*
 * Runs a program on a pseudo-terminal, reading its output into a screen model and typing bytes
 * into it. send keeps the program's rchar from before the first send since the last settle, plus a
 * count of the bytes sent since then. waitIdle clears that count only once rchar has caught up,
 * the slave holds no unread input, and every thread sleeps in an untimed wait, both before and
 * after a final drain. waitFor and waitExit loop on the same drain and reap steps until their
 * condition or deadline passes.
 */
#include "pty_session.h"

#include <sys/ioctl.h>
#include <sys/syscall.h>

#include <sstream>

#include "proc_files.h"

namespace {

// One thread asleep in a system call that waits for input with no time limit: then it stays
// asleep until the test types something. A timed wait (the key decoder's pause after a lone
// ESC, say) is not one: the thread wakes up by itself.
bool asleepForGood(const std::string& taskDir) {
    SystemCall call;
    if (!asleepInCall(taskDir, &call)) return false;
    const auto& arg = call.arg;
    switch (call.number) {
        case SYS_read:
        case SYS_readv:
            return true;
        case SYS_poll:
            // poll's third argument is its timeout in ms; a negative one means no limit.
            return (int)arg[2] < 0;
        case SYS_ppoll:
            // ppoll's third argument is a pointer to its timeout, and a null pointer means no
            // limit; select and pselect6 follow the same rule with their fifth.
            return arg[2] == 0;
        case SYS_select:
        case SYS_pselect6:
            return arg[4] == 0;
        case SYS_epoll_wait:
        case SYS_epoll_pwait:
            return (int)arg[3] < 0;
        case SYS_futex: {
            int op = (int)arg[1] & 127;  // without FUTEX_PRIVATE_FLAG and FUTEX_CLOCK_REALTIME
            // Only plain and bitset waits with a null timeout count; masking with 127 keeps the
            // operation, so a private bitset wait, 128|9 = 137, gives 9.
            return (op == 0 /* FUTEX_WAIT */ || op == 9 /* FUTEX_WAIT_BITSET */) && arg[3] == 0;
        }
        default:
            // Any other call counts as not waiting for good, so waitIdle keeps looping.
            return false;
    }
}

// Every thread of the process waits for good: nothing will happen until it gets input.
bool blockedForGood(pid_t pid) { return everyThread(pid, asleepForGood); }

}  // namespace

PtySession::PtySession(std::string program, std::vector<std::string> args,
                       std::vector<std::string> extraEnv, int cols, int rows)
    : program_(std::move(program)),
      args_(std::move(args)),
      extraEnv_(std::move(extraEnv)),
      screen_(cols, rows) {
    if (args_.empty()) args_.push_back(program_);
}

PtySession::~PtySession() = default;

bool PtySession::start() {
    if (!proc_.open(screen_.cols(), screen_.rows())) {
        error_ = proc_.error();
        return false;
    }
    // Taken before spawn, so the program cannot yet have changed the modes.
    tcgetattr(proc_.slave(), &modesBefore_);
    if (!proc_.spawn(program_, args_, mergedEnvironment(extraEnv_))) {
        error_ = proc_.error();
        return false;
    }
    return true;
}

void PtySession::send(const std::string& bytes) {
    // Only the first send after a settle sets the baseline, so several sends add up against one
    // rchar value: with rchar at 500, sends of 1 and 2 bytes are taken once rchar reaches 503.
    if (sentSince_ == 0 && running()) readBeforeSend_ = bytesRead(pid());
    sentSince_ += proc_.send(bytes, [this] { drain(); });
}

bool PtySession::drain() {
    return proc_.drain([this](const char* bytes, size_t n) { screen_.feed(bytes, n); });
}

bool PtySession::reap() {
    if (proc_.reapNow()) {
        // Output still in the pty after the end is read before the modes are taken, so the screen
        // holds the program's last bytes.
        drain();
        tcgetattr(proc_.slave(), &modesAfter_);
    }
    return exited();
}

bool PtySession::inputTaken() const {
    int pending = 0;
    // Bytes still queued on the slave mean that some input is unread; a failing ioctl also counts
    // as not taken.
    if (ioctl(proc_.slave(), FIONREAD, &pending) != 0 || pending != 0) return false;
    return bytesRead(pid()) >= readBeforeSend_ + sentSince_;
}

bool PtySession::waitIdle(std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        drain();
        if (reap()) {
            error_ = "the program ended (" + describeStatus() + ") instead of waiting for a key";
            return false;
        }
        if (inputTaken() && blockedForGood(pid())) {
            drain();
            // Still asleep after the last output was taken: nothing more comes until a key.
            if (blockedForGood(pid())) {
                // Clearing the count makes the next send record a fresh baseline.
                sentSince_ = 0;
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

bool PtySession::waitFor(const std::function<bool(const VtermScreen&)>& pred,
                         std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        drain();
        // The predicate is tried again after reap, since the drain inside reap can complete the
        // match.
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
        proc_.waitOutput(5);
    }
}

bool PtySession::waitExit(std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        drain();
        if (reap()) return true;
        // reap returned false and there is no pid, so the spawn failed, and looping would only run
        // to the deadline.
        if (pid() <= 0) {
            error_ = "the program never started";
            return false;
        }
        if (Clock::now() >= end) {
            error_ = "the program did not end within " + std::to_string(deadline.count()) + " ms";
            return false;
        }
        proc_.waitOutput(5);
    }
}

std::string PtySession::describeStatus() const {
    return exited() ? describeWaitStatus(proc_.waitStatus()) : "still running";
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
    // Every control-character slot is compared, and a change is reported by its index.
    for (int i = 0; i < NCCS; ++i)
        if (before.c_cc[i] != after.c_cc[i])
            d << "c_cc[" << i << "] " << (int)before.c_cc[i] << " -> " << (int)after.c_cc[i] << "; ";
    if (cfgetispeed(&before) != cfgetispeed(&after) || cfgetospeed(&before) != cfgetospeed(&after))
        d << "speed; ";
    return d.str();
}
