#include "terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>

#include "signals.h"

namespace posix {

using console_host::InputWait;

namespace {

const int outputFd = STDOUT_FILENO;

// The started terminal, for the crash handler: the one thing of it a signal handler reaches.
Terminal* crashHandsBack = nullptr;

// How long a way out waits for the terminal to take the hand-back. A terminal that takes
// output takes its few bytes at once; one that has stopped (a frozen emulator, a stalled link,
// its output switched off) is waited for no longer, so that a signal ends the game within a
// tenth of a second whatever the terminal does.
const int handBackWaitMs = 50;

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

// One write to the terminal of what is left; false when it failed otherwise than by
// a signal or for want of room.
bool writeSome(int fd, const char** bytes, size_t* count) {
    ssize_t n = write(fd, *bytes, *count);
    if (n > 0) {
        *bytes += n;
        *count -= (size_t)n;
    }
    return n >= 0 || errno == EINTR || errno == EAGAIN;
}

// All the bytes to the terminal by the deadline; false when it took less.
bool writeBy(int fd, const char* bytes, size_t count, long long deadline) {
    while (count > 0)
        if (!waitWritable(fd, deadline) || !writeSome(fd, &bytes, &count)) return false;
    return true;
}

// Whether the terminal has sent all it was given by the deadline, so that its modes
// can change after the last byte rather than under it.
bool drainedBy(int fd, long long deadline) {
#ifdef TIOCOUTQ
    for (;;) {
        int queued = 0;
        if (ioctl(fd, TIOCOUTQ, &queued) != 0 || queued == 0) return true;
        long long left = deadline - monotonicMs();
        if (left <= 0) return false;
        poll(nullptr, 0, (int)(left < 5 ? left : 5));
    }
#else
    (void)deadline;
    return true;
#endif
}

// A terminal whose output is stopped takes nothing until it is started again, after the game
// has ended: a child of the game's own waits to write the hand-back then, before whatever the
// shell writes next (its write holds the terminal's from the start). The game goes on once the
// child has begun, or after a moment. In the child, each signal takes its own course; a
// hang-up is ignored, which a game that led its session causes as it ends, since a terminal
// really gone fails the write; and SIGTTOU, since the shell may have the terminal by then.
void leaveHandBackToAChild(int fd, const char* bytes, size_t count) {
    int begun[2];
    if (pipe(begun) != 0) return;
    pid_t child = fork();
    if (child == 0) {
        for (int s = 1; s < NSIG; ++s) signal(s, s == SIGHUP || s == SIGTTOU ? SIG_IGN : SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        close(begun[0]);
        close(begun[1]);
        while (count > 0 && writeSome(fd, &bytes, &count)) {}
        _exit(0);
    }
    close(begun[1]);
    pollfd started = {begun[0], POLLIN, 0};
    if (child > 0) poll(&started, 1, handBackWaitMs);
    close(begun[0]);
}

}  // namespace

Terminal::Terminal() {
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

bool Terminal::outputIsTerminal() { return isatty(outputFd) == 1; }

// Not blocking: a file that is a pipe or a device is no entry, and must not hold the game up.
bool Terminal::readFile(const char* path, unsigned char* bytes, size_t capacity, size_t* size) {
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    *size = 0;
    while (*size < capacity) {
        ssize_t n = read(fd, bytes + *size, capacity - *size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        *size += (size_t)n;
    }
    close(fd);
    return *size > 0;
}

// The keys' terminal is /dev/tty, whatever standard input is, as a Windows console reads its
// own input. From raw mode on, the modes the terminal is given are taken back on the way out.
bool Terminal::start(const char* handBack, console_host::StartFailure* failure) {
    const char* const noTerminal = "no terminal to read keys from";
    handBack_ = handBack;
    outputTerminal_ = outputIsTerminal();
    keyFd_ = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (keyFd_ < 0 || tcgetattr(keyFd_, &savedKeyModes_) != 0)
        return giveUp(failure, noTerminal, errno);
    // An output terminal whose modes cannot be read is left to the key terminal's.
    bool outputModes = outputTerminal_ && tcgetattr(outputFd, &savedOutputModes_) == 0;
    if (!setUpWakePipe()) return giveUp(failure, "cannot set up the signal wake-up pipe", errno);
    crashHandsBack = this;
    if (!handleSignals(onCrash))
        return giveUp(failure, "cannot handle the terminal's signals", errno);
    if (!awaitForeground()) return giveUp(failure, noTerminal, EIO);
    raw_ = 1;
    if ((outputModes && !findOutputTerminal(&outputSeparate_)) || !makeRaw())
        return giveUp(failure, "cannot set the terminal's modes", errno);
    if (outputTerminal_) choosePictureFd(outputModes && !outputSeparate_);
    return true;
}

// A start that went no further: what failed and errno then, and the terminal's modes back as
// they were (nothing has been sent to it yet).
bool Terminal::giveUp(console_host::StartFailure* failure, const char* what, int error) {
    failure->what = what;
    failure->error = error;
    if (raw_) {
        raw_ = 0;
        putModesBack(TCSADRAIN);
    }
    if (keyFd_ >= 0) close(keyFd_);
    keyFd_ = -1;
    return false;
}

// A job in the background that sets the terminal's modes is stopped there (SIGTTOU, were it
// not held back: the modes set then would be the shell's), and a stopped job can act on no
// signal, not even one that ends it, until it is continued. So until the job is given the
// terminal (fg, which continues it too), the game waits, and a signal ends it there. False when
// the terminal has gone meanwhile.
bool Terminal::awaitForeground() {
    bool waited = false;
    for (pid_t foreground; (foreground = tcgetpgrp(keyFd_)) >= 0 && foreground != processGroup();
         waited = true) {
        pollfd fds[2] = {{wakeFd(), POLLIN, 0}, {keyFd_, 0, 0}};
        if (poll(fds, 2, -1) < 0 && errno != EINTR) return false;
        if (fds[0].revents & POLLIN) drainWakePipe();
        if (endingSignal()) dieOf(endingSignal());
        if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) return false;
    }
    if (waited) {
        // The continue that came with the terminal asks for nothing more; what else came is
        // the next wait's.
        forgetContinue();
        wake();
    }
    return true;
}

// Whether standard output is a terminal other than the key terminal, told by what its
// terminal reports once the key terminal's modes have changed: the same terminal shows the
// change, another does not. /dev/tty is a device of its own, so its file tells nothing, and the
// session a terminal reports is not to be trusted everywhere (an emulator of another processor
// may give a wrong one). Where the key terminal's modes did not change (it was raw already),
// the output terminal is taken for another: its modes are then set apart, and on the same
// terminal that sets what raw mode would. False when the key terminal would not take them.
bool Terminal::findOutputTerminal(bool* separate) {
    termios taken;
    if (!setModes(keyFd_, rawModes(savedKeyModes_, true), true, &taken)) return false;
    termios output;
    *separate = !(tcgetattr(outputFd, &output) == 0 && sameModes(output, taken) &&
                  !sameModes(output, savedOutputModes_));
    return true;
}

// Raw mode on the key terminal and, when standard output is another terminal, no output
// processing there. The renderer says exactly where the cursor goes: no newline translation.
// False when a terminal would not take its modes.
bool Terminal::makeRaw() {
    raw_ = 1;
    bool keyOutputProcessing = !outputTerminal_ || outputSeparate_;
    termios taken;
    bool ok = setModes(keyFd_, rawModes(savedKeyModes_, keyOutputProcessing), keyOutputProcessing,
                       &taken);
    if (ok && outputSeparate_) {
        termios output = savedOutputModes_;
        output.c_oflag &= ~OPOST;
        if (tcsetattr(outputFd, TCSADRAIN, &output) != 0 || tcgetattr(outputFd, &taken) != 0)
            return false;
        errno = 0;
        return (taken.c_oflag & OPOST) == 0;
    }
    return ok;
}

// Where the picture goes: the key terminal's own file where standard output is that terminal,
// else the output terminal opened anew, else standard output as it is.
void Terminal::choosePictureFd(bool sameTerminal) {
    const char* path = sameTerminal ? nullptr : ttyname(outputFd);
    pictureFd_ = sameTerminal ? keyFd_ : path ? open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC) : -1;
    pictureFdOwn_ = pictureFd_ >= 0;
    if (!pictureFdOwn_) pictureFd_ = outputFd;
}

bool Terminal::outputAnswersWithKeys() {
    return keyFd_ >= 0 && outputTerminal_ && !outputSeparate_;
}

console_host::TerminalSize Terminal::size() {
    winsize ws;
    if (!outputTerminal_ || ioctl(outputFd, TIOCGWINSZ, &ws) != 0) return {0, 0};
    return {ws.ws_col, ws.ws_row};
}

// The hand-back sent, within handBackWaitMs, by writes that do not block. A terminal that
// has not taken it by then has what it holds back thrown away (the frame it would not show),
// so that it gets the hand-back when it takes output again, where it has room for it. True
// when all the terminal was given has gone out.
bool Terminal::sendHandBack() {
    const long long deadline = monotonicMs() + handBackWaitMs;
    int flags = pictureFdOwn_ ? fcntl(pictureFd_, F_GETFL) : -1;
    if (flags >= 0) fcntl(pictureFd_, F_SETFL, flags | O_NONBLOCK);
    size_t count = strlen(handBack_);
    bool sent = writeBy(pictureFd_, handBack_, count, deadline);
    if (!sent) {
        tcflush(pictureFd_, TCOFLUSH);
        if (!waitWritable(pictureFd_, monotonicMs() + 1) ||
            ::write(pictureFd_, handBack_, count) != (ssize_t)count)
            leaveHandBackToAChild(pictureFd_, handBack_, count);
    }
    if (flags >= 0) fcntl(pictureFd_, F_SETFL, flags);
    return sent && drainedBy(pictureFd_, deadline);
}

// Only calls that are safe in a signal handler: write, poll, fcntl, tcflush, tcsetattr, the
// clock (and the terminal's ioctl of its output queue). The modes change once the output has
// drained, or at once where it cannot drain: draining would then wait as long as the terminal
// takes no output.
void Terminal::restoreModes() {
    if (!raw_) return;
    raw_ = 0;
    // Nothing has been sent to the terminal before the picture's file is chosen.
    bool drained = !outputTerminal_ || pictureFd_ < 0 || sendHandBack();
    putModesBack(drained ? TCSADRAIN : TCSANOW);
}

void Terminal::putModesBack(int when) {
    tcsetattr(keyFd_, when, &savedKeyModes_);
    if (outputSeparate_) tcsetattr(outputFd, when, &savedOutputModes_);
}

// The terminal handed back here, then the signal takes its course.
void Terminal::onCrash(int signalNumber) {
    if (crashHandsBack) crashHandsBack->restoreModes();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void Terminal::restore() {
    restoreModes();
    releaseEndingSignals();
}

// The write waits for a terminal that takes no output in poll, with the wake pipe; a write
// that waits inside for the terminal to take the rest of a frame (it takes the frame in one
// write however large, where it takes output) is cut short by a signal, with the part it
// wrote. Either way a signal that ends the game ends it here, the frame unfinished. Any other
// signal is the main flow's at its next wait, for which the pipe is woken again.
bool Terminal::write(const char* bytes, size_t count) {
    bool woken = false;
    while (count > 0) {
        pollfd fds[2] = {{pictureFd_, POLLOUT, 0}, {wakeFd(), POLLIN, 0}};
        int ready = poll(fds, 2, -1);
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            drainWakePipe();
            woken = true;
        }
        if (endingSignal()) dieOf(endingSignal());
        if (ready > 0 && fds[0].revents != 0 && !writeSome(pictureFd_, &bytes, &count))
            return false;
    }
    if (woken) wake();
    if (endingSignal()) dieOf(endingSignal());
    return true;
}

InputWait Terminal::waitForInput(uint8_t* bytes, size_t capacity, size_t* count, int timeoutMs) {
    *count = 0;
    pollfd fds[2] = {{keyFd_, POLLIN, 0}, {wakeFd(), POLLIN, 0}};
    int ready = poll(fds, 2, timeoutMs);
    if (ready < 0) return errno == EINTR ? InputWait::Interrupted : InputWait::Closed;
    if (ready == 0) return InputWait::Timeout;
    if (fds[1].revents & POLLIN) return actOnSignals();
    if (fds[0].revents & POLLNVAL) return InputWait::Closed;
    ssize_t n = read(keyFd_, bytes, capacity);
    if (n > 0) {
        *count = (size_t)n;
        return InputWait::Input;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return InputWait::Interrupted;
    return InputWait::Closed;
}

// What the handlers recorded, acted on here, whatever the wait was for (the question at start
// waits on through them). The suspend key stops the program with the terminal handed back, and
// raw mode comes back once it is continued. A continue after a stop that was not its own sets
// raw mode again too, whatever the modes say: whoever stopped the process may have set the
// terminal's modes meanwhile (a shell gives itself its own while a job is stopped).
InputWait Terminal::actOnSignals() {
    Signals s = takeSignals();
    if (s.ending) dieOf(s.ending);
    if (s.suspend) {
        restoreModes();
        stopAsAsked();
        if (endingSignal()) dieOf(endingSignal());
    }
    if ((s.suspend || s.continued) && awaitForeground()) (void)makeRaw();
    return s.suspend || s.continued || s.resized ? InputWait::Repaint : InputWait::Interrupted;
}

// As if the signal had not been caught, the terminal handed back first.
void Terminal::dieOf(int signalNumber) {
    restoreModes();
    raiseUncaught(signalNumber);
    _exit(128 + signalNumber);
}

long long Terminal::nowMs() { return monotonicMs(); }

// At most PIPE_BUF bytes a write: a pipe that says it has room takes them whole. Any other
// signal is the main flow's at its next wait, for which the pipe is woken again.
long Terminal::passOn(const char* bytes, size_t count, int timeoutMs) {
    bool woken = false;
    pollfd fds[2];
    int ready;
    do {
        fds[0] = {outputFd, POLLOUT, 0};
        fds[1] = {wakeFd(), POLLIN, 0};
        ready = poll(fds, 2, timeoutMs);
        if (ready > 0 && (fds[1].revents & POLLIN)) {
            drainWakePipe();
            woken = true;
        }
        if (endingSignal()) dieOf(endingSignal());
    } while ((ready < 0 && errno == EINTR) || (ready > 0 && fds[0].revents == 0));
    if (woken) wake();
    if (ready <= 0) return ready;
    ssize_t n = ::write(outputFd, bytes, std::min(count, (size_t)PIPE_BUF));
    return n >= 0 ? n : errno == EINTR || errno == EAGAIN ? 0 : -1;
}

}  // namespace posix
