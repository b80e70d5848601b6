// Our Windows programs run by Wine in a pseudo-terminal of their own, as a user would run them in
// a terminal window: Wine's console host (conhost) then turns the console into terminal output,
// which the tests read back through libvterm.
//
// Each Windows build has a Wine prefix of its own inside the build folder, made on first use and
// never shared with the user's. Wine's own processes (wineserver, services, conhost) live beside
// the program, so every test ends by stopping them all for its prefix.
#ifndef DOTGOLD_TEST_WINE_H
#define DOTGOLD_TEST_WINE_H

#include <time.h>

#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "pty_session.h"

// One Windows build of ours and the Wine that runs it.
struct WindowsBuild {
    std::string name;    // for test names: "Win32", "Win64"
    std::string game;    // dotgold.exe
    std::string probe;   // the probe program, built for the same Windows
    std::string loader;  // the Wine loader for programs of that width
    std::string prefix;  // WINEPREFIX
    std::string arch;    // WINEARCH: "win32" or "win64"
    std::string
        howToBuild;  // what makes the game and the probe, for the message when they are missing
};

inline std::ostream& operator<<(std::ostream& out, const WindowsBuild& b) { return out << b.name; }

// The shipped 32-bit program, and the same sources built for 64-bit Windows.
std::vector<WindowsBuild> windowsBuilds();

// What of the build or of Wine is missing, "" when nothing is: a test fails on it.
std::string missingPiece(const WindowsBuild& build);
// Why this machine cannot run the build at all, "" when it can: a kernel that runs no 32-bit
// x86 code refuses Wine's 32-bit loader outright, whatever the program.
std::string hostCannotRun(const WindowsBuild& build);

// Why the build's clock cannot be frozen here, "" when it can: the probe, its clock frozen at a
// second, must read that second.
std::string clockCannotBeFrozen(const WindowsBuild& build);

// Makes the build's prefix if it is not there yet (wineboot, bounded in time), one test at a
// time. False, with why, when Wine did not make it.
bool preparePrefix(const WindowsBuild& build, std::string& why);
// Stops every Wine process of the build's prefix, the wineserver included.
void stopWine(const WindowsBuild& build);

// How long Wine may take to start a program and show its first screen, and to answer a key.
const std::chrono::milliseconds wineStart{40000};
const std::chrono::milliseconds wineAnswer{15000};

// A Windows program run by Wine in an 80 x 25 pseudo-terminal; with a clock value, its clock is
// frozen at that second (libfaketime, which reaches the Windows runtime's time() through Wine).
// The program's keys are read by another process (Wine's console host), so waits here are for
// what reaches the terminal, never for the program's state.
class WineProgram {
public:
    WineProgram(const WindowsBuild& build, const std::string& exe, std::vector<std::string> args,
                std::optional<time_t> clock = std::nullopt);

    bool start() { return run_.start(); }
    void send(const std::string& bytes) { run_.send(bytes); }
    // Reads the program's output until pred holds for the screen.
    bool waitFor(const std::function<bool(const VtermScreen&)>& pred,
                 std::chrono::milliseconds deadline = wineAnswer) {
        return run_.waitFor(pred, deadline);
    }
    bool waitExit(std::chrono::milliseconds deadline = wineAnswer) {
        return run_.waitExit(deadline);
    }
    // Wine's console leaves the terminal echoing and holding lines until the program first asks
    // for a key: waits until keys typed go straight to the program (canonical mode and echo off).
    bool waitUntilReadingKeys(std::chrono::milliseconds deadline = wineAnswer);

    const VtermScreen& screen() const { return run_.screen(); }
    // Every byte that reached the terminal, in order.
    const std::string& output() const { return run_.transcript(); }
    std::string describeStatus() const { return run_.describeStatus(); }
    // What went wrong and the screen: for failure messages.
    std::string why() const { return run_.why(); }

private:
    PtySession run_;
};

#endif
