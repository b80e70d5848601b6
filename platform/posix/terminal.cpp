#include "terminal.h"

#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "terminfo_lookup.h"

namespace host {
namespace terminal {

namespace {

const int outputFd = STDOUT_FILENO;

int keyFd = -1;
bool outputTerminal = false;
// Standard output is a terminal other than the one the keys come from: its modes are kept
// apart.
bool outputSeparate = false;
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

// SIGPIPE among them: standard output may be a pipe whose reader has gone away.
const int terminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};
const int terminationCount = sizeof terminationSignals / sizeof terminationSignals[0];
bool terminationHandled[terminationCount];
const int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void wake() {
    int saved = errno;
    if (wakePipe[1] >= 0) {
        ssize_t ignored = write(wakePipe[1], "", 1);
        (void)ignored;
    }
    errno = saved;
}

// Only calls that are safe in a signal handler: tcsetattr and write.
void restoreModes() {
    if (!raw) return;
    raw = 0;
    if (outputTerminal) {
        ssize_t ignored = write(outputFd, handBackBytes, strlen(handBackBytes));
        (void)ignored;
    }
    tcsetattr(keyFd, TCSADRAIN, &savedKeyModes);
    if (outputSeparate) tcsetattr(outputFd, TCSADRAIN, &savedOutputModes);
}

void onTermination(int signalNumber) {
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

void handle(int signalNumber, void (*handler)(int)) {
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

// A signal ignored when the program starts stays ignored: whoever started it asked for that
// (nohup for a hang-up, a shell for Ctrl+C in a job it runs in the background, a shell without
// job control for Ctrl+Z, since no one could continue the stopped program).
bool handleUnlessIgnored(int signalNumber, void (*handler)(int)) {
    struct sigaction now;
    if (sigaction(signalNumber, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) return false;
    handle(signalNumber, handler);
    return true;
}

void makeRaw() {
    termios modes = savedKeyModes;
    modes.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    // ISIG stays: Ctrl+C, Ctrl+\ and Ctrl+Z act on the program as on a console.
    modes.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
    modes.c_cflag &= ~(CSIZE | PARENB);
    modes.c_cflag |= CS8;
    // The renderer says exactly where the cursor goes: no newline translation.
    if (outputTerminal && !outputSeparate) modes.c_oflag &= ~OPOST;
    modes.c_cc[VMIN] = 1;
    modes.c_cc[VTIME] = 0;
    tcsetattr(keyFd, TCSADRAIN, &modes);
    if (outputSeparate) {
        termios output = savedOutputModes;
        output.c_oflag &= ~OPOST;
        tcsetattr(outputFd, TCSADRAIN, &output);
    }
    raw = 1;
}

// /dev/tty is a device of its own, so its file tells nothing; but a terminal knows the session
// it is the controlling terminal of.
bool isControllingTerminal(int fd) {
    pid_t session = tcgetsid(fd);
    return session != (pid_t)-1 && session == getsid(0);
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

// The locale's character set, as terminal programs take it: LC_ALL, then LC_CTYPE, then
// LANG. Most names say it themselves ("C.UTF-8"), and a locale that is not installed here still
// says by its name what the terminal speaks. Only a name that does not ("en_US") is asked of
// the C library, in a locale object of its own, so that the program's locale (C, for the
// game's printf) stays as it is: loading a locale maps its files and the character set
// converters' cache, which costs the program some tens of KiB for as long as it runs.
bool localeIsUtf8() {
    const char* const variables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    const char* name = nullptr;
    for (const char* variable : variables) {
        name = getenv(variable);
        if (name && *name) break;
    }
    if (!name || !*name) return false;  // the C locale
    switch (charsetNamedBy(name)) {
    case LocaleCharset::utf8: return true;
    case LocaleCharset::other: return false;
    case LocaleCharset::unnamed: break;
    }
    locale_t asked = newlocale(LC_CTYPE_MASK, "", (locale_t)0);
    if (!asked) return false;
    bool utf8 = namesUtf8(nl_langinfo_l(CODESET, asked));
    freelocale(asked);
    return utf8;
}

// The terminal's terminfo entry, read by a child process of ours: what reading the database
// touches (libtinfo's code and the C library's it calls, a buffer of tens of KiB on the stack,
// the entry and its search paths on the heap) would stay resident in the program for as long
// as it runs, for three facts; in the child it goes when the child ends. The child leaves them
// in a page shared with it, so that the program's own reads and writes stay those of its
// terminal. Read here where there can be no child.
bool lookUpTerminfoApart(const char* type, TerminfoEntry* entry) {
    if (!terminfoBuiltIn) return false;
    struct Answer {
        bool listed;
        TerminfoEntry entry;
    };
    void* shared =
        mmap(nullptr, sizeof(Answer), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return lookUpTerminfo(type, outputFd, entry);
    Answer* answer = static_cast<Answer*>(shared);
    answer->listed = false;
    pid_t child = fork();
    if (child == 0) {
        answer->listed = lookUpTerminfo(type, outputFd, &answer->entry);
        _exit(0);
    }
    bool listed;
    if (child < 0) {
        listed = lookUpTerminfo(type, outputFd, entry);
    } else {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
        listed = WIFEXITED(status) && WEXITSTATUS(status) == 0 && answer->listed;
        if (listed) *entry = answer->entry;
    }
    munmap(shared, sizeof(Answer));
    return listed;
}

}  // namespace

bool outputIsTerminal() { return isatty(outputFd) == 1; }

const char* outputType() {
    const char* type = getenv("TERM");
    return type ? type : "";
}

TerminalAbilities describeOutput() {
    const char* type = outputType();
    TerminfoEntry entry;
    bool listed = *type && lookUpTerminfoApart(type, &entry);
    return abilitiesOf(type, listed ? &entry : nullptr, localeIsUtf8());
}

bool start(const char* handBack) {
    handBackBytes = handBack;
    outputTerminal = outputIsTerminal();
    keyFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (keyFd < 0) return false;
    if (tcgetattr(keyFd, &savedKeyModes) != 0) {
        int error = errno;
        close(keyFd);
        keyFd = -1;
        errno = error;
        return false;
    }
    outputSeparate = outputTerminal && !isControllingTerminal(outputFd) &&
                     tcgetattr(outputFd, &savedOutputModes) == 0;
    if (pipe(wakePipe) == 0) {
        for (int fd : wakePipe) {
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
            fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
    }
    for (int i = 0; i < terminationCount; ++i)
        terminationHandled[i] = handleUnlessIgnored(terminationSignals[i], onTermination);
    for (int s : crashSignals) handle(s, onCrash);
    handleUnlessIgnored(SIGTSTP, onSuspend);
    handle(SIGCONT, onContinue);
    handle(SIGWINCH, onResize);
    makeRaw();
    return true;
}

// With the terminal given back there is nothing left to do first: a signal from here on (the
// pipe signal of the last flush of standard output, say) takes its own course again.
void restore() {
    restoreModes();
    for (int i = 0; i < terminationCount; ++i)
        if (terminationHandled[i]) signal(terminationSignals[i], SIG_DFL);
}

// Whoever stopped the process may have set the terminal's modes meanwhile (a shell gives
// itself its own while a job is stopped), so raw mode is set again whatever the flag says.
void resume() {
    if (keyFd >= 0) makeRaw();
}

bool outputAnswersWithKeys() { return keyFd >= 0 && outputTerminal && !outputSeparate; }

long long monotonicMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

Size outputSize() {
    winsize ws;
    if (!outputTerminal || ioctl(outputFd, TIOCGWINSZ, &ws) != 0) return Size{0, 0};
    return Size{ws.ws_col, ws.ws_row};
}

bool writeOutput(const char* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = write(outputFd, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= (size_t)n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            pollfd out = {outputFd, POLLOUT, 0};
            poll(&out, 1, -1);
        } else {
            return false;
        }
    }
    return true;
}

Wait waitForInput(uint8_t* bytes, size_t capacity, size_t* count, int timeoutMs) {
    return waitForAnswer(bytes, capacity, count, timeoutMs);
}

Wait waitForAnswer(uint8_t* bytes, size_t capacity, size_t* count, int timeoutMs) {
    *count = 0;
    pollfd fds[2] = {{keyFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    int ready = poll(fds, wakePipe[0] >= 0 ? 2 : 1, timeoutMs);
    if (ready < 0) return errno == EINTR ? Wait::Signal : Wait::Closed;
    if (ready == 0) return Wait::Timeout;
    if (wakePipe[0] >= 0 && (fds[1].revents & POLLIN)) {
        drainWakePipe();
        return Wait::Signal;
    }
    if (fds[0].revents & POLLNVAL) return Wait::Closed;
    ssize_t n = read(keyFd, bytes, capacity);
    if (n > 0) {
        *count = (size_t)n;
        return Wait::Input;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return Wait::Signal;
    return Wait::Closed;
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
    handle(SIGTSTP, onSuspend);
    makeRaw();
}

void dieOf(int signalNumber) {
    restoreModes();
    raiseUncaught(signalNumber);
    _exit(128 + signalNumber);
}

}  // namespace terminal
}  // namespace host
