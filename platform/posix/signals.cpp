#include "signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

namespace posix {

namespace {

int wakePipe[2] = {-1, -1};
volatile sig_atomic_t endingSignalNumber = 0;
volatile sig_atomic_t suspendAsked = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t released = 0;  // releaseEndingSignals()

// Every signal whose own action ends the process (but SIGKILL and SIGSTOP, which no one can
// catch), so that none of them leaves the terminal raw. The main flow hands the terminal back
// and dies of the same signal, as if it had not been caught. With them the real-time signals,
// SIGRTMIN to SIGRTMAX, where the system has them.
const int endingSignals[] = {
    SIGHUP,
    SIGINT,
    SIGQUIT,
    SIGTERM,
    SIGPIPE,  // standard output may be a pipe whose reader has gone away
    SIGALRM,
    SIGUSR1,
    SIGUSR2,
    SIGVTALRM,
    SIGPROF,
    SIGXCPU,  // the limit of CPU time a shell sets (ulimit -t)
    SIGXFSZ,
#if defined(__linux__)
    // Linux ends a process with these; the BSDs and macOS ignore SIGIO, and have no SIGPWR.
    SIGPOLL,
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Those a fault of the program's own raises: it cannot go back to where it was.
const int crashSignals[] = {
    SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS,
#ifdef SIGEMT
    SIGEMT,
#endif
};
template <typename Visit>
bool everyEndingSignal(Visit visit) {
    for (int s : endingSignals)
        if (!visit(s, false)) return false;
#ifdef SIGRTMIN
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s)
        if (!visit(s, true)) return false;
#endif
    return true;
}

void onSignal(int signalNumber) {
    switch (signalNumber) {
    case SIGTSTP: suspendAsked = 1; break;
    case SIGCONT: continued = 1; break;
    case SIGWINCH: resized = 1; break;
    default:
        if (released) {
            // The signal's own action, as if it had not been caught: blocked while its
            // handler runs, it is taken as the handler returns.
            signal(signalNumber, SIG_DFL);
            raise(signalNumber);
            return;
        }
        endingSignalNumber = signalNumber;
    }
    wake();
}

bool handle(int signalNumber, void (*handler)(int)) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(signalNumber, &action, nullptr) == 0;
}

// A signal ignored when the program starts stays ignored: whoever started it asked for that
// (nohup for a hang-up, a shell for Ctrl+C in a job it runs in the background, a shell without
// job control for Ctrl+Z, since no one could continue the stopped program). False when the
// handler could not be installed.
bool handleUnlessIgnored(int signalNumber, void (*handler)(int)) {
    struct sigaction now;
    if (sigaction(signalNumber, nullptr, &now) != 0) return false;
    return now.sa_handler == SIG_IGN || handle(signalNumber, handler);
}

// A real-time signal that the runtime the program runs under keeps for itself refuses a
// handler (valgrind keeps SIGRTMAX): no one else can send it, and it is passed over.
bool handleEndingSignal(int signalNumber, bool realTime) {
    return handleUnlessIgnored(signalNumber, onSignal) || (realTime && errno == EINVAL);
}

}  // namespace

bool setUpWakePipe() {
    if (pipe(wakePipe) != 0) return false;
    for (int fd : wakePipe) {
        int flags = fcntl(fd, F_GETFL);
        if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0 ||
            fcntl(fd, F_SETFD, FD_CLOEXEC) != 0)
            return false;
    }
    return true;
}

bool handleSignals(void (*onCrash)(int)) {
    if (!everyEndingSignal(handleEndingSignal)) return false;
    for (int s : crashSignals)
        if (!handle(s, onCrash)) return false;
    // SIGTTOU held back: the game sets the terminal's modes only in the foreground, but the shell
    // may take the terminal back while the game still hands it back or ends a frame (Ctrl+Z
    // stops a wrapper such as sh -c at once, and the shell sees that stop before the game's):
    // the game, in the background then, would be stopped there, and stopped again by the
    // suspend it was handing back for once continued.
    sigset_t ttou;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    return handleUnlessIgnored(SIGTSTP, onSignal) && handle(SIGCONT, onSignal) &&
           handle(SIGWINCH, onSignal) && sigprocmask(SIG_BLOCK, &ttou, nullptr) == 0;
}

// The handlers stay, and take each ending signal's own course from here on, so that nothing
// needs putting back one by one.
void releaseEndingSignals() { released = 1; }

int wakeFd() { return wakePipe[0]; }

// Each flag cleared only once it is seen set: a signal that comes meanwhile is then either the
// one taken or left for the next look, whose wake it has written after the pipe was emptied.
Signals takeSignals() {
    drainWakePipe();
    auto take = [](volatile sig_atomic_t& flag) {
        if (!flag) return false;
        flag = 0;
        return true;
    };
    return Signals{endingSignalNumber, take(suspendAsked), take(continued), take(resized)};
}

int endingSignal() { return endingSignalNumber; }

void drainWakePipe() {
    char sink[64];
    while (read(wakePipe[0], sink, sizeof sink) > 0) {}
}

void wake() {
    int saved = errno;
    if (wakePipe[1] >= 0) {
        ssize_t ignored = write(wakePipe[1], "", 1);
        (void)ignored;
    }
    errno = saved;
}

void raiseUncaught(int signalNumber) {
    signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signalNumber);
}

// The continue's handler has run by the time raise returns: this continue is the stop's own,
// and not one to act on again.
void stopAsAsked() {
    raiseUncaught(SIGTSTP);
    continued = 0;
    (void)handle(SIGTSTP, onSignal);
}

void forgetContinue() { continued = 0; }

}  // namespace posix
