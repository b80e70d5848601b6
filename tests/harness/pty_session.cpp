/*
 * Drives a program under test through a PtyProcess and a VtermScreen. start wires the chosen
 * destination for standard output (the key pty, another terminal, a file, a pipe or /dev/null),
 * optional pipes for errors and /dev/null for input, records the terminal modes, then spawns.
 * drain moves the program's output into the transcript and the screen, collects piped output, and
 * sends back whatever the screen answers to queries. send records how much the program must read,
 * and the wait loops combine drain, reap, /proc read counters and waitsForInput until the program
 * is idle, the screen matches, the program ends, or a deadline passes; each failure leaves its
 * reason in error_ for why().
 */
#include "pty_session.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <sstream>

#include "east_asian_width.h"
#include "environment.h"
#include "waiting_for_input.h"

PtySession::PtySession(Launch launch)
    : launch_(std::move(launch)),
      screen_(new VtermScreen(launch_.cols, launch_.rows, launch_.utf8)) {
    // Set from launch_.answers, which also decides in answer() whether the screen's replies are
    // sent at all.
    screen_->reportAmbiguousWide(launch_.answers == Answers::wide);
    // Unicode's list read now, not while the program waits for the answer.
    if (launch_.answers == Answers::wide) (void)ambiguousEastAsianWidth(0);
}

PtySession::~PtySession() {
    // A job the program started is a process group of its own: it goes too.
    if (running() && programUnderTest_ > 0 && programUnderTest_ != proc_.pid()) {
        pid_t job = getpgid(programUnderTest_);
        if (job > 0) kill(-job, SIGKILL);
    }
    proc_.killAndReap();
    for (int fd : {outMaster_, outSlave_, fileFd_, pipeRead_, errorsRead_})
        if (fd >= 0) close(fd);
    // The temporary output file is removed with the session.
    if (!filePath_.empty()) unlink(filePath_.c_str());
}

namespace {

// A pipe whose reading end, kept here, does not block.
bool openPipe(int* readEnd, int* writeEnd, std::string* error) {
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) {
        *error = std::string("pipe2: ") + strerror(errno);
        return false;
    }
    // Only the end kept here is made non-blocking; the child's end stays blocking, so its writes
    // wait when the pipe is full.
    fcntl(p[0], F_SETFL, fcntl(p[0], F_GETFL) | O_NONBLOCK);
    *readEnd = p[0];
    *writeEnd = p[1];
    return true;
}

}  // namespace

bool PtySession::start() {
    // reportsNoSize opens the pty at 0 x 0 while the screen keeps launch_.cols x launch_.rows.
    if (!proc_.open(launch_.reportsNoSize ? 0 : launch_.cols,
                    launch_.reportsNoSize ? 0 : launch_.rows)) {
        error_ = proc_.error();
        return false;
    }
    ChildSetup setup;
    setup.ignored = launch_.ignored;
    setup.blocked = launch_.blocked;
    setup.closed = launch_.closed;
    setup.controllingTerminal = launch_.controllingTerminal;
    // The ends the child gets, closed here once it has them.
    std::vector<int> childsEnds;
    switch (launch_.output) {
    case Output::terminal: break;
    case Output::otherTerminal:
        if (!openTerminal(launch_.cols, launch_.rows, &outMaster_, &outSlave_, &error_))
            return false;
        // Modes set on the other terminal before the program starts, so it finds them already in
        // place.
        if (launch_.otherTerminalModes) tcsetattr(outSlave_, TCSANOW, &*launch_.otherTerminalModes);
        setup.stdoutFd = outSlave_;
        break;
    case Output::terminalAt:
        // Not our controlling terminal, nor the program's: its keys still come from the pty.
        outSlave_ = open(launch_.outputTerminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (outSlave_ < 0) {
            error_ = "cannot open " + launch_.outputTerminal + ": " + strerror(errno);
            return false;
        }
        setup.stdoutFd = outSlave_;
        break;
    case Output::file: {
        const char* dir = getenv("TMPDIR");
        std::string path = std::string(dir && *dir ? dir : "/tmp") + "/dotgold-output-XXXXXX";
        // mkstemp replaces the trailing XXXXXX in path in place, which is why path is stored after
        // the call.
        fileFd_ = mkstemp(&path[0]);
        if (fileFd_ < 0) {
            error_ = std::string("mkstemp: ") + strerror(errno);
            return false;
        }
        filePath_ = path;
        fcntl(fileFd_, F_SETFD, FD_CLOEXEC);
        setup.stdoutFd = fileFd_;
        break;
    }
    case Output::pipe:
        if (!openPipe(&pipeRead_, &setup.stdoutFd, &error_)) return false;
        childsEnds.push_back(setup.stdoutFd);
        break;
    case Output::devNull:
        setup.stdoutFd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        childsEnds.push_back(setup.stdoutFd);
        break;
    }
    if (launch_.errorsToPipe) {
        if (!openPipe(&errorsRead_, &setup.stderrFd, &error_)) return false;
        childsEnds.push_back(setup.stderrFd);
    }
    if (launch_.inputFromNull) {
        setup.stdinFd = open("/dev/null", O_RDONLY | O_CLOEXEC);
        childsEnds.push_back(setup.stdinFd);
    }
    // Modes recorded before spawn for later comparison with modesNow and keyModesNow: first the
    // terminal the picture comes from (the other terminal when there is one), then the key pty.
    tcgetattr(outSlave_ >= 0 ? outSlave_ : proc_.slave(), &modesBefore_);
    tcgetattr(proc_.slave(), &keyModesBefore_);

    startedAt_ = Clock::now();
    // With no program given, argv[0] serves as the path to run.
    bool started = proc_.spawn(launch_.program.empty() ? launch_.argv[0] : launch_.program,
                               launch_.argv, mergedEnvironment(launch_.env), setup);
    for (int fd : childsEnds)
        if (fd >= 0) close(fd);
    if (!started) error_ = proc_.error();
    return started;
}

pid_t PtySession::programUnderTest() {
    // Cached once positive; before spawn, or while not yet found, the current value is returned
    // unchanged.
    if (programUnderTest_ > 0 || pid() <= 0) return programUnderTest_;
    // Found once: a child keeps its pid through its exec of the program.
    pid_t found = pid();
    // Walks down launch_.programDepth levels of only children: with depth 2, the started pid, then
    // its one child, then that child's one child. A level with no child or several leaves it
    // unfound, to be tried again on the next call.
    for (int depth = 0; depth < launch_.programDepth; ++depth) {
        std::vector<pid_t> children = childrenOf(found);
        if (children.size() != 1) return programUnderTest_;
        found = children[0];
    }
    programUnderTest_ = found;
    return programUnderTest_;
}

void PtySession::send(const std::string& bytes, bool readByProgram) {
    // The first counted send of a batch notes how much the target had read so far; sentSince_ then
    // grows with each batch until waitIdle sets it back to 0.
    if (readByProgram && sentSince_ == 0) {
        sentTo_ = programUnderTest();
        IoCounters now;
        readBeforeSend_ = sentTo_ > 0 && ioCounters(sentTo_, &now) ? now.rchar : 0;
    }
    // While the pty is full, drain takes the program's output so the program can get back to
    // reading.
    size_t done = proc_.send(bytes, [this] { drain(); });
    if (readByProgram) sentSince_ += done;
}

void PtySession::sendWhenTaken(const std::string& bytes) {
    // Sends once the last input was read, the program ended, or patience ran out, whichever comes
    // first.
    const auto end = Clock::now() + patience;
    while (!inputTaken() && !reap() && Clock::now() < end) {
        drain();
        waitReadable(pictureFd(), 1);
    }
    send(bytes);
}

std::optional<PtySession::Clock::time_point> PtySession::inputArrived(milliseconds deadline) {
    // Nothing sent since the last idle point: arrived now.
    if (sentSince_ == 0) return Clock::now();
    const auto end = Clock::now() + deadline;
    for (;;) {
        // What it has read first, then what waits: a byte read in between is counted in
        // neither, and the next look counts it, where the other order could count it twice.
        IoCounters now;
        int pending = 0;
        // The program must still be the process sent to; what it has read plus what still waits
        // unread on the slave must cover what was sent. readBeforeSend_ 100, sentSince_ 5, rchar
        // 103 and 2 pending give 3 + 2 = 5, so the input has arrived.
        if (sentTo_ > 0 && programUnderTest() == sentTo_ && ioCounters(sentTo_, &now) &&
            ioctl(proc_.slave(), FIONREAD, &pending) == 0 &&
            now.rchar - readBeforeSend_ + (unsigned long long)pending >= sentSince_)
            return Clock::now();
        if (reap() || Clock::now() >= end) return std::nullopt;
        drain();
        waitReadable(pictureFd(), 1);
    }
}

void PtySession::resize(int cols, int rows) {
    winsize size{};
    size.ws_col = (unsigned short)cols;
    size.ws_row = (unsigned short)rows;
    // Output written for the old size is drawn at that size, and the screen has the new size
    // before the kernel tells the foreground group of the change, so the redraw lands on it.
    drain();
    screen_->resize(cols, rows);
    ioctl(proc_.master(), TIOCSWINSZ, &size);
}

void PtySession::hangUp() {
    drain();
    // Closing the master hangs up the terminal the program holds.
    proc_.closeMaster();
}

void PtySession::holdOutput(bool held) {
    drain();
    // Suspends output on the terminal the picture comes from; drained first so what was already
    // written is drawn.
    tcflow(outSlave_ >= 0 ? outSlave_ : proc_.slave(), held ? TCOOFF : TCOON);
}

void PtySession::closePipe() {
    if (pipeRead_ >= 0) close(pipeRead_);
    pipeRead_ = -1;
}

// While stalled, drain leaves the pipe unread, so it fills and the program's writes to it block.
void PtySession::stallPipe(bool stalled) { pipeStalled_ = stalled; }

bool PtySession::drain() {
    auto toScreen = [this](const char* bytes, size_t n) {
        // firstOutputAt_ marks the first byte ever drawn.
        if (transcript_.empty()) firstOutputAt_ = Clock::now();
        transcript_.append(bytes, n);
        screen_->feed(bytes, n);
    };
    bool any = false;
    if (outMaster_ >= 0) {
        // The key terminal shows nothing of the program then.
        any |= proc_.drain([](const char*, size_t) {});
        any |= readAvailable(outMaster_, toScreen);
    } else {
        any |= proc_.drain(toScreen);
    }
    if (!pipeStalled_)
        any |= readAvailable(pipeRead_,
                             [this](const char* bytes, size_t n) { piped_.append(bytes, n); });
    any |= readAvailable(errorsRead_,
                         [this](const char* bytes, size_t n) { errors_.append(bytes, n); });
    // Every drain ends by sending whatever the screen answered to the output just fed.
    answer();
    return any;
}

// The terminal the picture is read back through answers on its own line: the key pty, or the
// other terminal, which the program does not read. Sent as typed keys are, so that the program
// is idle only once it has read them; sending drains, and what that answers is sent after.
void PtySession::answer() {
    // Answers pile up here; with Answers::none they are thrown away rather than sent.
    answersToSend_ += screen_->takeAnswers();
    if (launch_.answers == Answers::none) answersToSend_.clear();
    // send calls drain while the pty is full, and drain calls answer again: that nested call only
    // queues, and this loop sends what it queued.
    if (answering_) return;
    answering_ = true;
    while (!answersToSend_.empty()) {
        std::string answers;
        answers.swap(answersToSend_);
        if (outMaster_ >= 0) {
            // The other terminal's answers go into its own master, not the key pty.
            ssize_t ignored = write(outMaster_, answers.data(), answers.size());
            (void)ignored;
        } else {
            send(answers);
        }
    }
    answering_ = false;
}

bool PtySession::reap() {
    // Drained after reaping, so output written just before the end is drawn.
    if (proc_.reapNow()) drain();
    return exited();
}

bool PtySession::inputTaken() {
    int pending = 0;
    // Bytes still waiting on the slave mean the input is not taken; so does a failed ioctl.
    if (ioctl(proc_.slave(), FIONREAD, &pending) != 0 || pending != 0) return false;
    if (sentSince_ == 0) return true;
    IoCounters now;
    // rchar counts every read the program made, so it must have grown by at least the bytes sent
    // since readBeforeSend_ was taken.
    return programUnderTest() == sentTo_ && ioCounters(sentTo_, &now) &&
           now.rchar >= readBeforeSend_ + sentSince_;
}

bool PtySession::waitIdle(milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        drain();
        if (reap()) {
            error_ = "the program ended (" + describeStatus() + ") instead of waiting for a key";
            return false;
        }
        pid_t program = programUnderTest();
        // Checked twice around a drain: taking output the program was blocked writing may let it
        // run on, so only a wait that outlasts the drain counts; sentSince_ then starts from 0 for
        // the next send.
        if (program > 0 && inputTaken() && waitsForInput(program)) {
            drain();
            // Still waiting after its last output was taken: nothing more comes until a key.
            if (waitsForInput(program)) {
                sentSince_ = 0;
                return true;
            }
        }
        if (Clock::now() >= end) {
            error_ = "the program did not settle waiting for a key within " +
                     std::to_string(deadline.count()) + " ms";
            return false;
        }
        waitReadable(pictureFd(), 1);
    }
}

bool PtySession::waitFor(const std::function<bool(const VtermScreen&)>& pred,
                         milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        drain();
        if (pred(*screen_)) return true;
        if (reap()) {
            // reap drained the last output, which may be what the predicate looks for.
            if (pred(*screen_)) return true;
            error_ = "the program ended (" + describeStatus() + ") before the screen matched";
            return false;
        }
        if (Clock::now() >= end) {
            error_ = "the screen did not match within " + std::to_string(deadline.count()) + " ms";
            return false;
        }
        waitReadable(pictureFd(), 5);
    }
}

bool PtySession::waitForEvenAfterExit(const std::function<bool(const VtermScreen&)>& pred,
                                      milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        // Reaped first, then drained, so an ended program's final output counts; the loop goes on
        // until the deadline however the program ends.
        reap();
        drain();
        if (pred(*screen_)) return true;
        if (Clock::now() >= end) {
            error_ = "the screen did not match within " + std::to_string(deadline.count()) + " ms";
            return false;
        }
        waitReadable(pictureFd(), 5);
    }
}

bool PtySession::waitExit(milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    for (;;) {
        drain();
        if (reap()) return true;
        // No pid after reaping means spawn never ran.
        if (pid() <= 0) {
            error_ = "the program never started";
            return false;
        }
        if (Clock::now() >= end) {
            error_ = "the program did not end within " + std::to_string(deadline.count()) + " ms";
            return false;
        }
        waitReadable(pictureFd(), 5);
    }
}

std::string PtySession::describeStatus() const {
    if (pid() <= 0) return "never started";
    return proc_.describeStatus();
}

bool PtySession::io(IoCounters* counters) {
    if (exited()) {
        // Only the process started is reaped here, with its counters.
        if (launch_.programDepth > 0) return false;
        *counters = proc_.ioAtExit();
        return true;
    }
    pid_t program = programUnderTest();
    return program > 0 && ioCounters(program, counters);
}

std::string PtySession::redirected() {
    drain();
    if (pipeRead_ >= 0) return piped_;
    // Piped output wins over the file; any other output kind gives "".
    return filePath_.empty() ? "" : readFile(filePath_);
}

termios PtySession::modesNow() const {
    termios t{};
    // The other terminal when there is one, as in start.
    tcgetattr(outSlave_ >= 0 ? outSlave_ : proc_.slave(), &t);
    return t;
}

termios PtySession::keyModesNow() const {
    termios t{};
    tcgetattr(proc_.slave(), &t);
    return t;
}

void PtySession::setKeyModes(const termios& modes) { tcsetattr(proc_.slave(), TCSANOW, &modes); }

std::string PtySession::why() const {
    return error_ + " [" + describeStatus() + "]\nscreen:\n" + screen_->dump();
}

std::string modesDifference(const termios& before, const termios& after) {
    std::ostringstream d;
    auto flags = [&](const char* name, tcflag_t b, tcflag_t a) {
        // Only flag words that differ are listed, in hex: "c_lflag 8a3b -> 8a30; ".
        if (b != a) d << name << " " << std::hex << b << " -> " << a << std::dec << "; ";
    };
    flags("c_iflag", before.c_iflag, after.c_iflag);
    flags("c_oflag", before.c_oflag, after.c_oflag);
    flags("c_cflag", before.c_cflag, after.c_cflag);
    flags("c_lflag", before.c_lflag, after.c_lflag);
    for (int i = 0; i < NCCS; ++i)
        if (before.c_cc[i] != after.c_cc[i])
            d << "c_cc[" << i << "] " << (int)before.c_cc[i] << " -> " << (int)after.c_cc[i]
              << "; ";
    // Speeds are compared apart from the flags and reported only as "speed".
    if (cfgetispeed(&before) != cfgetispeed(&after) || cfgetospeed(&before) != cfgetospeed(&after))
        d << "speed; ";
    return d.str();
}
