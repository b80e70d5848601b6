#include "terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "c_library.h"
#include "terminfo_lookup.h"

namespace console_host {
namespace terminal {

namespace {

const int outputFd = STDOUT_FILENO;

int keyFd = -1;
bool outputTerminal = false;
// Standard output is a terminal other than the one the keys come from: its modes are kept
// apart.
bool outputSeparate = false;
// Where the frames and the hand-back are written: a file of the host's own on the output
// terminal (the key terminal's /dev/tty, where that is the same terminal), so that the way out
// can make its writes not block without touching the flags of standard output, which whoever
// shares it with the game (the shell first) has too. Standard output itself where the terminal
// cannot be opened anew.
int pictureFd = -1;
bool pictureFdOwn = false;  // the host's own file, whose flags are the host's to change
termios savedKeyModes;
termios savedOutputModes;
volatile sig_atomic_t raw = 0;
const char* handBackBytes = "";

// The handlers record, and wake the main flow through this pipe; the main flow acts.
int wakePipe[2] = {-1, -1};
volatile sig_atomic_t terminateSignal = 0;
volatile sig_atomic_t suspendAsked = 0;
volatile sig_atomic_t continued = 0;
volatile sig_atomic_t resized = 0;
// The terminal has been handed back for good: an ending signal from then on (the pipe signal
// of the last flush of standard output, say) has nothing left to do first.
volatile sig_atomic_t handedBack = 0;

// Every signal whose own action ends the process (but SIGKILL and SIGSTOP, which no one can
// catch), so that none of them leaves the terminal raw. These the main flow acts on: it hands
// the terminal back and dies of the same signal, as if it had not been caught. With them the
// real-time signals, SIGRTMIN to SIGRTMAX, where the system has them.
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
// Those a fault of the program's own raises: it cannot go back to where it was, so the
// handler hands the terminal back itself, then lets the signal take its course.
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

// How long a way out waits for the terminal to take the hand-back. A terminal that takes
// output takes its few bytes at once; one that has stopped (a frozen emulator, a stalled link,
// its output switched off) is waited for no longer, so that a signal ends the game within a
// tenth of a second whatever the terminal does.
const int handBackWaitMs = 50;

void wake() {
    int saved = errno;
    if (wakePipe[1] >= 0) {
        ssize_t ignored = write(wakePipe[1], "", 1);
        (void)ignored;
    }
    errno = saved;
}

// Up to the deadline for fd to take more bytes; false when it has not.
bool waitWritable(int fd, long long deadline) {
    for (;;) {
        long long left = deadline - monotonicMs();
        if (left <= 0) return false;
        pollfd out = {fd, POLLOUT, 0};
        int ready = poll(&out, 1, (int)left);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

// One write to the picture's terminal of what is left; false when it failed otherwise than by
// a signal or for want of room.
bool writeSome(const char** bytes, size_t* count) {
    ssize_t n = write(pictureFd, *bytes, *count);
    if (n > 0) {
        *bytes += n;
        *count -= (size_t)n;
    }
    return n >= 0 || errno == EINTR || errno == EAGAIN;
}

// All the bytes to the picture's terminal by the deadline; false when it took less.
bool writeBy(const char* bytes, size_t count, long long deadline) {
    while (count > 0)
        if (!waitWritable(pictureFd, deadline) || !writeSome(&bytes, &count)) return false;
    return true;
}

// Whether the picture's terminal has sent all it was given by the deadline, so that its modes
// can change after the last byte rather than under it.
bool drainedBy(long long deadline) {
#ifdef TIOCOUTQ
    for (;;) {
        int queued = 0;
        if (ioctl(pictureFd, TIOCOUTQ, &queued) != 0 || queued == 0) return true;
        long long left = deadline - monotonicMs();
        if (left <= 0) return false;
        poll(nullptr, 0, (int)(left < 5 ? left : 5));
    }
#else
    (void)deadline;
    return true;
#endif
}

// The hand-back sent, within handBackWaitMs, by writes that do not block. A terminal that
// has not taken it by then has what it holds back thrown away (the frame it would not show),
// so that it gets the hand-back when it takes output again, where it has room for it. True
// when all the terminal was given has gone out.
bool sendHandBack() {
    const long long deadline = monotonicMs() + handBackWaitMs;
    int flags = pictureFdOwn ? fcntl(pictureFd, F_GETFL) : -1;
    if (flags >= 0) fcntl(pictureFd, F_SETFL, flags | O_NONBLOCK);
    size_t count = strlen(handBackBytes);
    bool sent = writeBy(handBackBytes, count, deadline);
    if (!sent) {
        tcflush(pictureFd, TCOFLUSH);
        if (waitWritable(pictureFd, monotonicMs() + 1)) {
            ssize_t ignored = write(pictureFd, handBackBytes, count);
            (void)ignored;
        }
    }
    if (flags >= 0) fcntl(pictureFd, F_SETFL, flags);
    return sent && drainedBy(deadline);
}

// Only calls that are safe in a signal handler: write, poll, fcntl, tcflush, tcsetattr, the
// clock (and the terminal's ioctl of its output queue). The modes change once the output has
// drained, or at once where it cannot drain: draining would then wait as long as the terminal
// takes no output.
void restoreModes() {
    if (!raw) return;
    raw = 0;
    // Nothing has been sent to the terminal before the picture's file is chosen.
    bool drained = !outputTerminal || pictureFd < 0 || sendHandBack();
    int when = drained ? TCSADRAIN : TCSANOW;
    tcsetattr(keyFd, when, &savedKeyModes);
    if (outputSeparate) tcsetattr(outputFd, when, &savedOutputModes);
}

void onTermination(int signalNumber) {
    if (handedBack) {
        // The signal's own action, as if it had not been caught: blocked while its handler
        // runs, it is taken as the handler returns.
        signal(signalNumber, SIG_DFL);
        raise(signalNumber);
        return;
    }
    terminateSignal = signalNumber;
    wake();
}

void onSuspend(int) {
    suspendAsked = 1;
    wake();
}

void onContinue(int) {
    continued = 1;
    wake();
}

void onResize(int) {
    resized = 1;
    wake();
}

// A crash cannot go back to the main flow: the terminal is handed back here, then the signal
// takes its course.
void onCrash(int signalNumber) {
    restoreModes();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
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

// What raw mode turns off. ISIG stays: Ctrl+C, Ctrl+\ and Ctrl+Z act on the program as on a
// console.
const tcflag_t rawOffInput = IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON;
const tcflag_t rawOffLocal = ECHO | ECHONL | ICANON | IEXTEN;

termios rawModes(const termios& saved, bool outputProcessing) {
    termios modes = saved;
    modes.c_iflag &= ~rawOffInput;
    modes.c_lflag &= ~rawOffLocal;
    modes.c_cflag &= ~(CSIZE | PARENB);
    modes.c_cflag |= CS8;
    if (!outputProcessing) modes.c_oflag &= ~OPOST;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    return modes;
}

// The modes a terminal reports are the ones the game needs: keys one by one as typed, no echo;
// and, where asked, no output processing.
bool isRaw(const termios& modes, bool outputProcessing) {
    return (modes.c_iflag & rawOffInput) == 0 && (modes.c_lflag & rawOffLocal) == 0 &&
           (outputProcessing || (modes.c_oflag & OPOST) == 0);
}

bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Sets modes and reads back what the terminal took: a terminal may take some and not others
// and still say it succeeded. False with errno 0 when it took others.
bool setModes(int fd, const termios& modes, bool outputProcessing, termios* taken) {
    if (tcsetattr(fd, TCSADRAIN, &modes) != 0 || tcgetattr(fd, taken) != 0) return false;
    if (isRaw(*taken, outputProcessing)) return true;
    errno = 0;
    return false;
}

// Raw mode on the key terminal and, when standard output is another terminal, no output
// processing there. The renderer says exactly where the cursor goes: no newline translation.
// False when a terminal would not take its modes.
bool makeRaw() {
    raw = 1;
    bool keyOutputProcessing = !outputTerminal || outputSeparate;
    termios taken;
    bool ok =
        setModes(keyFd, rawModes(savedKeyModes, keyOutputProcessing), keyOutputProcessing, &taken);
    if (ok && outputSeparate) {
        termios output = savedOutputModes;
        output.c_oflag &= ~OPOST;
        if (tcsetattr(outputFd, TCSADRAIN, &output) != 0 || tcgetattr(outputFd, &taken) != 0)
            return false;
        errno = 0;
        return (taken.c_oflag & OPOST) == 0;
    }
    return ok;
}

// Whether standard output is a terminal other than the key terminal, told by what its
// terminal reports once the key terminal's modes have changed: the same terminal shows the
// change, another does not. /dev/tty is a device of its own, so its file tells nothing, and the
// session a terminal reports is not to be trusted everywhere (an emulator of another processor
// may give a wrong one). Where the key terminal's modes did not change (it was raw already),
// the output terminal is taken for another: its modes are then set apart, and on the same
// terminal that sets what raw mode would. False when the key terminal would not take them.
bool findOutputTerminal(bool* separate) {
    termios taken;
    if (!setModes(keyFd, rawModes(savedKeyModes, true), true, &taken)) return false;
    termios output;
    *separate = !(tcgetattr(outputFd, &output) == 0 && sameModes(output, taken) &&
                  !sameModes(output, savedOutputModes));
    return true;
}

void drainWakePipe() {
    char sink[64];
    while (read(wakePipe[0], sink, sizeof sink) > 0) {}
}

// The signal's own action, now: what it does when no one catches it.
void raiseUncaught(int signalNumber) {
    signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signalNumber);
}

// A start that went no further: what failed and errno then, the terminal's modes back as
// they were (nothing has been sent to it yet), and its file and the pipe closed.
bool giveUp(Failure* failure, const char* what, int error) {
    failure->what = what;
    failure->error = error;
    if (raw) {
        raw = 0;
        tcsetattr(keyFd, TCSADRAIN, &savedKeyModes);
        if (outputSeparate) tcsetattr(outputFd, TCSADRAIN, &savedOutputModes);
    }
    for (int& fd : wakePipe) {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    if (keyFd >= 0) close(keyFd);
    keyFd = -1;
    return false;
}

// Where the picture goes: the key terminal's own file where standard output is that terminal,
// else the output terminal opened anew, else standard output as it is.
void choosePictureFd(bool sameTerminal) {
    const char* path = sameTerminal ? nullptr : ttyname(outputFd);
    pictureFd = sameTerminal ? keyFd : path ? open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
    pictureFdOwn = pictureFd >= 0;
    if (!pictureFdOwn) pictureFd = outputFd;
}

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

// A real-time signal that the runtime the program runs under keeps for itself refuses a
// handler (valgrind keeps SIGRTMAX): no one else can send it, and it is passed over.
bool handleEndingSignal(int signalNumber, bool realTime) {
    return handleUnlessIgnored(signalNumber, onTermination) || (realTime && errno == EINVAL);
}

bool handleSignals() {
    if (!everyEndingSignal(handleEndingSignal)) return false;
    for (int s : crashSignals)
        if (!handle(s, onCrash)) return false;
    return handleUnlessIgnored(SIGTSTP, onSuspend) && handle(SIGCONT, onContinue) &&
           handle(SIGWINCH, onResize);
}

}  // namespace

void openClosedStandardStreams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free number, which is this one: those below it are open by now.
        int opened = open("/dev/null", O_RDWR);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}

bool outputIsTerminal() { return isatty(outputFd) == 1; }

const char* outputType() {
    const char* type = getenv("TERM");
    return type ? type : "";
}

TerminalAbilities describeOutput() {
    const char* type = outputType();
    TerminfoEntry entry;
    bool listed = *type && lookUpTerminfo(type, &entry);
    return abilitiesOf(type, listed ? &entry : nullptr, c_library::localeIsUtf8());
}

bool start(const char* handBack, Failure* failure) {
    const char* const noTerminal = "no terminal to read keys from";
    handBackBytes = handBack;
    outputTerminal = outputIsTerminal();
    keyFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (keyFd < 0) return giveUp(failure, noTerminal, errno);
    if (tcgetattr(keyFd, &savedKeyModes) != 0) return giveUp(failure, noTerminal, errno);
    // An output terminal whose modes cannot be read is left to the key terminal's.
    bool outputModes = outputTerminal && tcgetattr(outputFd, &savedOutputModes) == 0;
    if (!setUpWakePipe()) return giveUp(failure, "cannot set up the signal wake-up pipe", errno);
    if (!handleSignals()) return giveUp(failure, "cannot handle the terminal's signals", errno);
    // From here on the modes the terminal is given are taken back on the way out.
    raw = 1;
    if (outputModes && !findOutputTerminal(&outputSeparate))
        return giveUp(failure, "cannot set the terminal's modes", errno);
    if (!makeRaw()) return giveUp(failure, "cannot set the terminal's modes", errno);
    if (outputTerminal) choosePictureFd(outputModes && !outputSeparate);
    return true;
}

// With the terminal given back there is nothing left to do first: the handlers stay, and take
// each ending signal's own course from here on, so that nothing needs putting back one by one.
void restore() {
    restoreModes();
    handedBack = 1;
}

// Whoever stopped the process may have set the terminal's modes meanwhile (a shell gives
// itself its own while a job is stopped), so raw mode is set again whatever the flag says.
void resume() {
    if (keyFd >= 0) (void)makeRaw();
}

bool outputAnswersWithKeys() { return keyFd >= 0 && outputTerminal && !outputSeparate; }

long long monotonicMs() {
    timespec now;
    c_library::readMonotonicClock(&now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

Size outputSize() {
    winsize ws;
    if (!outputTerminal || ioctl(outputFd, TIOCGWINSZ, &ws) != 0) return Size{0, 0};
    return Size{ws.ws_col, ws.ws_row};
}

// The write waits for a terminal that takes no output in poll, with the wake pipe; a write
// that waits inside for the terminal to take the rest of a frame (it takes the frame in one
// write however large, where it takes output) is cut short by a signal, with the part it
// wrote. Either way a signal that ends the game ends it here, the frame unfinished. Any other
// signal is the main flow's at its next wait, for which the pipe is woken again.
bool writeOutput(const char* bytes, size_t count) {
    bool woken = false;
    while (count > 0) {
        pollfd fds[2] = {{pictureFd, POLLOUT, 0}, {wakePipe[0], POLLIN, 0}};
        int ready = poll(fds, 2, -1);
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            drainWakePipe();
            woken = true;
        }
        if (terminateSignal) dieOf(terminateSignal);
        if (ready > 0 && fds[0].revents != 0 && !writeSome(&bytes, &count)) return false;
    }
    if (woken) wake();
    if (terminateSignal) dieOf(terminateSignal);
    return true;
}

InputWait waitForInput(uint8_t* bytes, size_t capacity, size_t* count, int timeoutMs) {
    *count = 0;
    pollfd fds[2] = {{keyFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    int ready = poll(fds, wakePipe[0] >= 0 ? 2 : 1, timeoutMs);
    if (ready < 0) return errno == EINTR ? InputWait::Signal : InputWait::Closed;
    if (ready == 0) return InputWait::Timeout;
    if (wakePipe[0] >= 0 && (fds[1].revents & POLLIN)) {
        drainWakePipe();
        // A signal that ends the game ends it at once, whatever the wait was for (the question
        // at start waits on through other signals).
        if (terminateSignal) dieOf(terminateSignal);
        return InputWait::Signal;
    }
    if (fds[0].revents & POLLNVAL) return InputWait::Closed;
    ssize_t n = read(keyFd, bytes, capacity);
    if (n > 0) {
        *count = (size_t)n;
        return InputWait::Input;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return InputWait::Signal;
    return InputWait::Closed;
}

Event takeEvent(int* signalNumber) {
    *signalNumber = 0;
    if (terminateSignal) {
        *signalNumber = terminateSignal;
        terminateSignal = 0;
        return Event::Terminate;
    }
    if (suspendAsked) {
        suspendAsked = 0;
        return Event::Suspend;
    }
    if (continued) {
        continued = 0;
        return Event::Continue;
    }
    if (resized) {
        resized = 0;
        return Event::Resize;
    }
    return Event::None;
}

void suspend() {
    restoreModes();
    raiseUncaught(SIGTSTP);
    // Here again once continued. The continue signal's handler has run by now: this resume is
    // the one it asks for, so the main flow is not to do it, and repaint, a second time.
    continued = 0;
    (void)handle(SIGTSTP, onSuspend);
    (void)makeRaw();
}

void dieOf(int signalNumber) {
    restoreModes();
    raiseUncaught(signalNumber);
    _exit(128 + signalNumber);
}

}  // namespace terminal
}  // namespace console_host
