// A program run in a pseudo-terminal of its own, as a person runs it in a terminal window: the
// pty is its controlling terminal (so /dev/tty is this pty), every byte it writes there is kept
// and fed to a libvterm screen of the same size, and keys are typed into it. The one runner of
// the game tests, the robustness tests, the Wine tests and the benchmark.
//
// A test starts the game at a clock value, at a size, with extra environment:
//
//     Launch launch = gameLaunch(clock);           // game_launch.h: clock frozen, TERM set
//     launch.cols = 100;                           // 80 x 25 unless said otherwise
//     launch.env.push_back("LANG=C.UTF-8");        // added to, or replacing, this environment
//     PtySession run(launch);
//     ASSERT_TRUE(run.start() && run.waitIdle()) << run.why();
//
// presses keys and waits until the game has answered them and waits for the next one:
//
//     run.send(keys::right);                       // terminal_keys.h
//     ASSERT_TRUE(run.waitIdle()) << run.why();
//
// reads the screen: run.screen().text(x, y), .codePoint(x, y), .foreground(x, y),
// .background(x, y), .cursorX(), .cursorY(), .cursorVisible() (vterm_screen.h, 0-based cells);
// and the raw bytes: run.transcript(), everything written to the terminal so far. Escape ends
// the game: run.send(keys::escape); run.waitExit(); run.describeStatus() == "exit 0".
#ifndef DOTGOLD_TEST_PTY_SESSION_H
#define DOTGOLD_TEST_PTY_SESSION_H

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "proc_files.h"
#include "pty_process.h"
#include "vterm_screen.h"

using std::chrono::milliseconds;

// How long a wait lasts before it fails: long enough for the sanitizer build on a busy machine;
// only a hung run ever waits that long.
const milliseconds patience{20000};

// Where the program's standard output goes; its keys always come from the pty.
// otherTerminal: a pty of the runner's own, read into screen() and transcript().
// terminalAt: the terminal device at Launch::outputTerminal (a real terminal emulator's, say),
// which the runner does not read: its screen() and transcript() stay empty.
enum class Output { terminal, file, pipe, otherTerminal, devNull, terminalAt };

// What the terminal the picture is read back through answers when the program asks it where
// its cursor is (ESC [ 6 n), as a real terminal answers within a few milliseconds: the
// cursor's place on its screen (libvterm's own answer), where characters of ambiguous East
// Asian width take one cell (narrow) or, as a CJK terminal draws them, two (wide). none: it
// never answers, as a terminal that does not know the question, or where the test answers
// itself.
enum class Answers { narrow, wide, none };

struct Launch {
    std::vector<std::string> argv;  // argv[0] is the program's path, unless program is given
    std::string program;            // the program's path, where argv[0] is a name of its own
    std::vector<std::string> env;   // "NAME=value", added to or replacing this environment
    int cols = 80;
    int rows = 25;
    // The pty reports no size (0 x 0), as a serial line or a bare terminal may; the terminal
    // the picture is read back through is still cols x rows.
    bool reportsNoSize = false;
    // The terminal the picture is read back through takes UTF-8; false: an 8-bit terminal
    // (vterm_screen.h), for a program in a locale that is not UTF-8.
    bool utf8 = true;
    Output output = Output::terminal;
    Answers answers = Answers::narrow;
    std::string outputTerminal;  // Output::terminalAt: the device's path, such as "/dev/pts/3"
    // Output::otherTerminal: the modes that terminal has when the program starts (a fresh
    // pty's, unless given).
    std::optional<termios> otherTerminalModes;
    bool inputFromNull = false;  // standard input /dev/null instead of the terminal
    bool errorsToPipe = false;   // standard error a pipe, read into errors()
    // False: the program runs in a session with no controlling terminal, its standard streams
    // still on the pty unless sent elsewhere.
    bool controllingTerminal = true;
    std::vector<int> blocked;  // signals blocked when the program starts
    std::vector<int> ignored;  // signals ignored when the program starts
    std::vector<int> closed;   // standard streams (0, 1, 2) closed when the program starts
    // The program under test is not the process started but the one child it has (1: a job of
    // job_host), that child's one child (2: a job of job_host under a wrapper such as sh -c),
    // and so on: waitIdle() watches it, found from every process's parent in /proc.
    int programDepth = 0;
};

class PtySession {
public:
    using Clock = std::chrono::steady_clock;

    explicit PtySession(Launch launch);
    // Kills whatever still runs of it and reaps it: no test leaves a process behind.
    ~PtySession();
    PtySession(const PtySession&) = delete;
    PtySession& operator=(const PtySession&) = delete;

    // Starts the program. False, with error() telling why, when it could not be run.
    bool start();

    // Types bytes into the terminal, as the keyboard would. readByProgram false: bytes the
    // program under test never reads (a key the terminal turns into a signal, a line for
    // job_host), which waitIdle() must not wait for it to take.
    void send(const std::string& bytes, bool readByProgram = true);
    // Types bytes only once the program has taken everything typed before: they reach it in one
    // piece, however slowly it reads.
    void sendWhenTaken(const std::string& bytes);
    // Waits until every byte typed since the program last waited for a key has reached it
    // (queued on the terminal for it to read, or read) and says when that was seen: no sooner
    // than a program waiting for input could have read the last of them. Nothing when the
    // deadline passes or the program ends first.
    std::optional<std::chrono::steady_clock::time_point> inputArrived(
        milliseconds deadline = patience);
    // The terminal takes a new size: the pty's window size changes (the kernel signals the
    // foreground process group) and so does the emulator's.
    void resize(int cols, int rows);
    // The terminal goes away: the pty's master side is closed.
    void hangUp();
    // The terminal stops taking the program's output, as a frozen emulator or a stalled link
    // does (a write that would wait, waits), or takes it again: the pty's output stopped or
    // started (tcflow).
    void holdOutput(bool held);
    // Output::pipe: the reader goes away.
    void closePipe();
    // Output::pipe: the reader stops reading (the pipe fills, and a writer then waits), or reads
    // again.
    void stallPipe(bool stalled);

    // Waits until the program under test waits for input with no time limit
    // (waiting_for_input.h), has taken every byte typed for it, and all it wrote is on
    // screen(). False when the deadline passes or the program ends first.
    bool waitIdle(milliseconds deadline = patience);
    // Reads the program's output until pred(screen()) holds. False at the deadline, or when the
    // program ends without it holding.
    bool waitFor(const std::function<bool(const VtermScreen&)>& pred,
                 milliseconds deadline = patience);
    // Reads what reaches the terminal until pred(screen()) holds, whether or not the program
    // still runs: what it left for another process to write once the terminal takes output, say.
    // False at the deadline.
    bool waitForEvenAfterExit(const std::function<bool(const VtermScreen&)>& pred,
                              milliseconds deadline = patience);
    // Reads the program's output until it ends. False at the deadline (the program is left
    // running, for the destructor to kill).
    bool waitExit(milliseconds deadline = patience);

    // The process started; -1 when it never was.
    pid_t pid() const { return proc_.startFailed() ? -1 : proc_.pid(); }
    // The one waitIdle() watches: pid(), or the one descendant Launch::programDepth names; -1
    // while there is none.
    pid_t programUnderTest();
    bool running() const { return pid() > 0 && !proc_.exited(); }
    bool exited() const { return pid() > 0 && proc_.exited(); }
    // The wait status waitpid gave, valid once exited().
    int waitStatus() const { return proc_.waitStatus(); }
    // "exit 0", "signal 1", ...; "still running", or "never started".
    std::string describeStatus() const;

    // What the program under test has read and written, from /proc: now, or as it ended (for
    // the process started). False when they cannot be read.
    bool io(IoCounters* counters);
    // When start() forked the program, and when its first byte reached the terminal (the epoch
    // while none has).
    Clock::time_point startedAt() const { return startedAt_; }
    Clock::time_point firstOutputAt() const { return firstOutputAt_; }

    VtermScreen& screen() { return *screen_; }
    const VtermScreen& screen() const { return *screen_; }
    // Every byte the program wrote to the terminal (the other terminal, for otherTerminal; none
    // for terminalAt).
    const std::string& transcript() const { return transcript_; }
    // What went to the file or pipe (Output::file, Output::pipe).
    std::string redirected();
    // What went to standard error (Launch::errorsToPipe).
    const std::string& errors() const { return errors_; }

    // The modes of the terminal the picture goes to (the pty, or the other terminal), before the
    // program started and now.
    const termios& modesBefore() const { return modesBefore_; }
    termios modesNow() const;
    // The modes of the pty the keys come from.
    const termios& keyModesBefore() const { return keyModesBefore_; }
    termios keyModesNow() const;
    // Gives the key terminal these modes, as a shell does for itself while a job is stopped.
    void setKeyModes(const termios& modes);

    const std::string& error() const { return error_; }
    // What went wrong, the status and the screen: for failure messages.
    std::string why() const;

private:
    // Reads whatever the program has written so far, and answers what it asked; true if anything
    // came.
    bool drain();
    // The terminal's answers to what the program asked, sent to it.
    void answer();
    // Reaps the program if it has ended.
    bool reap();
    bool inputTaken();
    // The descriptor the picture arrives on.
    int pictureFd() const { return outMaster_ >= 0 ? outMaster_ : proc_.master(); }

    Launch launch_;
    // The pty the keys come from; its slave side stays open here to read its modes and the
    // input not yet taken.
    PtyProcess proc_;
    // Output::otherTerminal: the terminal standard output is (Output::terminalAt: outSlave_
    // alone, the device opened here, to read its modes).
    int outMaster_ = -1;
    int outSlave_ = -1;
    // Output::file and Output::pipe, and standard error.
    int fileFd_ = -1;
    std::string filePath_;
    int pipeRead_ = -1;
    bool pipeStalled_ = false;
    std::string piped_;
    int errorsRead_ = -1;
    std::string errors_;

    pid_t programUnderTest_ = -1;
    // The program's bytes read before the first of the keys sent since the last idle, and how
    // many bytes those keys were.
    pid_t sentTo_ = -1;
    unsigned long long readBeforeSend_ = 0;
    unsigned long long sentSince_ = 0;
    Clock::time_point startedAt_{};
    Clock::time_point firstOutputAt_{};
    std::unique_ptr<VtermScreen> screen_;
    std::string transcript_;
    std::string answersToSend_;
    bool answering_ = false;
    termios modesBefore_{};
    termios keyModesBefore_{};
    std::string error_;
};

// The terminal's modes differ in a field that a program can change; "" when they are the same.
std::string modesDifference(const termios& before, const termios& after);

#endif
