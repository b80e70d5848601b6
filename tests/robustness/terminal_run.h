// A program in a pseudo-terminal of its own, with what the robustness tests need beyond typing
// keys: the raw bytes it wrote, resizing the terminal, hanging it up, standard output sent
// elsewhere (a file, a pipe, another terminal), and signals blocked when it starts.
#ifndef DOTGOLD_ROBUSTNESS_TERMINAL_RUN_H
#define DOTGOLD_ROBUSTNESS_TERMINAL_RUN_H

#include <stdint.h>
#include <sys/types.h>
#include <termios.h>
#include <time.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pty_process.h"
#include "vterm_screen.h"

using std::chrono::milliseconds;

// Long enough for the sanitizer build on a busy machine; only a hung run ever waits that long.
const milliseconds patience{20000};

// Where the program's standard output goes; its keys always come from the pty.
enum class Output { terminal, file, pipe, otherTerminal };

struct Launch {
    std::vector<std::string> argv;     // argv[0] is the program's path
    std::vector<std::string> env;      // "NAME=value", added to or replacing this environment
    int cols = 80;
    int rows = 25;
    Output output = Output::terminal;
    bool inputFromNull = false;        // standard input /dev/null instead of the terminal
    std::vector<int> blocked;          // signals blocked when the program starts
    std::vector<int> ignored;          // signals ignored when the program starts
};

// The first clock value the searches for a field start from, 2026-01-01 00:00:00 UTC, and how
// many seconds on they look.
const time_t searchFrom = 1767225600;
const long searchSpan = 5000000;

// A clock value whose field keeps out of the way: no item on the player's start (5, 10), on
// the cell right of it, or in the status texts' rows 1 and 2. A game there shows the same
// screens every run, and a move right collects nothing.
time_t quietClock();

// The game itself, its clock frozen at t when t is not 0.
Launch game(time_t frozenClock = 0);
// The game as a job under a shell's job control (job_host).
Launch gameAsJob(time_t frozenClock = 0);

// What the terminal shows: every cell's character and colours, and the cursor.
struct Picture {
    struct Look {
        uint32_t glyph;
        int fg;
        int bg;
        bool operator==(const Look& o) const { return glyph == o.glyph && fg == o.fg && bg == o.bg; }
    };
    int cols = 0;
    int rows = 0;
    std::vector<Look> cells;
    int cursorX = 0;
    int cursorY = 0;

    static Picture of(const VtermScreen& screen);
    const Look& at(int x, int y) const { return cells[(size_t)(y * cols + x)]; }
    // The cols x rows cells from (x, y), and the cursor moved with them.
    Picture part(int x, int y, int partCols, int partRows) const;
    // On a larger screen: the new cells blank.
    Picture grown(int newCols, int newRows) const;
    // "" when equal; otherwise the first cells that differ and both pictures' text.
    std::string differences(const Picture& other) const;
    std::string text() const;
};

class TerminalRun {
public:
    explicit TerminalRun(Launch launch);
    // Kills whatever still runs of it and reaps it.
    ~TerminalRun();
    TerminalRun(const TerminalRun&) = delete;
    TerminalRun& operator=(const TerminalRun&) = delete;

    bool start();

    // Types bytes into the terminal. readByWatched false: bytes the watched program never
    // reads (a key the terminal turns into a signal, a line for the job-control host), which
    // waitIdle must not wait for it to take.
    void send(const std::string& bytes, bool readByWatched = true);
    // Types bytes only once the program has taken everything typed before: the bytes reach it
    // in one piece, however slowly it reads.
    void sendWhenTaken(const std::string& bytes);
    // The terminal takes a new size: the pty's window size changes (the kernel signals the
    // foreground process group) and so does the emulator's.
    void resize(int cols, int rows);
    // The terminal goes away: the pty's master side is closed.
    void hangUp();
    // Output::pipe: the reader goes away.
    void closePipe();

    // The watched process (the one started, or the one given to watch) sits in a wait for key
    // input with no time limit, has taken every byte typed, and all it wrote is on screen().
    bool waitIdle(milliseconds deadline = patience);
    bool waitFor(const std::function<bool(const VtermScreen&)>& pred,
                 milliseconds deadline = patience);
    bool waitExit(milliseconds deadline = patience);
    // Waits until the screen shows exactly this picture: "" then, else how it differs.
    std::string waitForPicture(const Picture& want, milliseconds deadline = patience);
    void watch(pid_t pid) { watched_ = pid; }

    pid_t pid() const { return proc_.pid(); }
    bool exited() const { return proc_.exited(); }
    int waitStatus() const { return proc_.waitStatus(); }
    // "exit 0", "signal 1", ...
    std::string describeStatus() const;

    VtermScreen& screen() { return *screen_; }
    // Every byte the program wrote to the terminal (to the other terminal, for otherTerminal).
    const std::string& transcript() const { return transcript_; }
    // What went to the file or pipe.
    std::string redirected();

    // The modes of the terminal the output goes to (the pty, or the other terminal).
    const termios& modesBefore() const { return modesBefore_; }
    termios outputModesNow() const;
    // The modes of the pty the keys come from.
    const termios& keyModesBefore() const { return keyModesBefore_; }
    termios keyModesNow() const;
    // Gives the key terminal these modes, as a shell does for itself while a job is stopped.
    void setKeyModes(const termios& modes);

    const std::string& error() const { return error_; }
    // What went wrong, the status and the screen: for failure messages.
    std::string why() const;

private:
    bool drain();
    bool reap();
    bool inputTaken() const;

    Launch launch_;
    // The pty the keys come from; its slave side stays open here to read its modes.
    PtyProcess proc_;
    // Output::otherTerminal: the terminal standard output is.
    int outMaster_ = -1;
    int outSlave_ = -1;
    // Output::file and Output::pipe.
    int fileFd_ = -1;
    std::string filePath_;
    int pipeRead_ = -1;
    std::string piped_;

    pid_t watched_ = -1;
    unsigned long long readBeforeSend_ = 0;
    unsigned long long sentSince_ = 0;
    std::unique_ptr<VtermScreen> screen_;
    std::string transcript_;
    termios modesBefore_{};
    termios keyModesBefore_{};
    std::string error_;
};

// The bytes that show the cursor, as the program's last ones must be on every way out.
const std::string showCursor = "\x1b[?25h";
bool endsWith(const std::string& s, const std::string& tail);

// Hides the emulator's cursor and sets it colours, as if something else had: only bytes the
// program writes afterwards can give the terminal back its visible cursor and default colours.
void spoilCursorAndColours(VtermScreen& screen);
// The colours of text written to the terminal from now on, as "foreground/background";
// "default/default" is the terminal's own colours.
std::string coloursOfTextFromNowOn(VtermScreen& screen);

// The one child of a process (the game under a job-control host); -1 if there is none.
pid_t onlyChildOf(pid_t pid);

// Resident memory of a process, from /proc, in kB: now and at its highest.
struct Memory {
    long rssKb = -1;
    long hwmKb = -1;
};
Memory memoryOf(pid_t pid);

#endif
