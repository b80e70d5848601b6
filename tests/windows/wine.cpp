#include "wine.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "environment.h"
#include "frozen_clock.h"
#include "proc_files.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Wine's installers for .NET and the HTML engine would pop up dialogs and fetch files, and its
// menu builder writes desktop entries into the user's home: none of them has a place here.
const char* const dllOverrides = "WINEDLLOVERRIDES=mscoree,mshtml=,winemenubuilder.exe=d";

std::string homeFolder() { return std::string(WINE_ROOT) + "/wine-home"; }

std::vector<std::string> wineEnvironment(const WindowsBuild& build) {
    return {
        "WINEPREFIX=" + build.prefix,
        "WINEARCH=" + build.arch,
        // Quiet: Wine writes its messages to the terminal the program draws on.
        "WINEDEBUG=-all",
        dllOverrides,
        "HOME=" + homeFolder(),
        "TERM=xterm-256color",
        "LC_ALL=C.UTF-8",
    };
}

struct Outcome {
    bool started = false;
    int startError = 0;  // errno of a failed execve
    bool finished = false;
    int status = 0;
};

// Runs a command with its output in a log, in a process group of its own, and kills that group
// if it has not ended by the deadline.
Outcome runBounded(std::vector<std::string> argv, const std::vector<std::string>& extraEnv,
                   const std::string& log, std::chrono::milliseconds deadline) {
    Outcome result;
    std::vector<std::string> env = mergedEnvironment(extraEnv);
    std::vector<char*> envp = pointersTo(env);
    std::vector<char*> args = pointersTo(argv);
    int failure[2];
    if (pipe2(failure, O_CLOEXEC) != 0) return result;
    pid_t pid = fork();
    if (pid < 0) {
        close(failure[0]);
        close(failure[1]);
        return result;
    }
    if (pid == 0) {
        close(failure[0]);
        setpgid(0, 0);
        int in = open("/dev/null", O_RDONLY);
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (in >= 0) dup2(in, 0);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        execve(args[0], args.data(), envp.data());
        int error = errno;
        ssize_t ignored = write(failure[1], &error, sizeof error);
        (void)ignored;
        _exit(127);
    }
    setpgid(pid, pid);
    close(failure[1]);
    ssize_t got;
    do {
        got = read(failure[0], &result.startError, sizeof result.startError);
    } while (got < 0 && errno == EINTR);
    close(failure[0]);
    result.started = got != (ssize_t)sizeof result.startError;
    if (!result.started) {
        waitpid(pid, &result.status, 0);
        return result;
    }
    const auto end = Clock::now() + deadline;
    for (;;) {
        if (waitpid(pid, &result.status, WNOHANG) == pid) {
            result.finished = true;
            return result;
        }
        if (Clock::now() >= end) {
            kill(-pid, SIGKILL);
            waitpid(pid, &result.status, 0);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::string tail(const std::string& path) {
    std::string text = readFile(path);
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
}

// Which Wine is installed: its loader and the time it was put there.
std::string installedWine(const WindowsBuild& build) {
    struct stat s;
    long long installed = stat(build.loader.c_str(), &s) == 0 ? (long long)s.st_mtime : 0;
    return build.loader + " " + std::to_string(installed) + "\n";
}

bool isFile(const std::string& path) {
    struct stat s;
    return stat(path.c_str(), &s) == 0 && S_ISREG(s.st_mode);
}

// Holds an exclusive lock on a file for as long as it lives: one process at a time makes a
// prefix, whichever test process gets there first.
class FileLock {
public:
    FileLock(const std::string& path, std::chrono::milliseconds deadline) {
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) return;
        const auto end = Clock::now() + deadline;
        while (flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (Clock::now() >= end) {
                close(fd_);
                fd_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        held_ = true;
    }
    ~FileLock() {
        if (fd_ >= 0) close(fd_);
    }
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace

std::vector<WindowsBuild> windowsBuilds() {
    const std::string root = WINE_ROOT;
    return {
        {"Win32", DOTGOLD_WINDOWS_EXE, DOTGOLD_PROBE32, WINE32_LOADER, root + "/wineprefix-win32",
         "win32",
         "the game: cmake --preset windows-x86 && cmake --build --preset windows-x86, or point the "
         "cache "
         "variable DOTGOLD_WINDOWS_EXE at it; the probe: this build, with i686-w64-mingw32-g++ "
         "installed"},
        {"Win64", DOTGOLD_WINDOWS64_EXE, DOTGOLD_PROBE64, WINE64_LOADER, root + "/wineprefix-win64",
         "win64", "this build makes both, with x86_64-w64-mingw32-g++ installed"},
    };
}

std::string missingPiece(const WindowsBuild& build) {
    if (build.game.empty() || !isFile(build.game))
        return "the " + build.name + " game is not built: \"" + build.game + "\"; " +
               build.howToBuild;
    if (build.probe.empty() || !isFile(build.probe))
        return "the " + build.name + " probe is not built: \"" + build.probe + "\"; " +
               build.howToBuild;
    if (build.loader.empty() || access(build.loader.c_str(), X_OK) != 0)
        return "no Wine loader for " + build.name + " programs: \"" + build.loader + "\"";
    if (access(WINESERVER_PROGRAM, X_OK) != 0)
        return std::string("no wineserver: \"") + WINESERVER_PROGRAM + "\"";
    return "";
}

std::string hostCannotRun(const WindowsBuild& build) {
    Outcome r = runBounded({build.loader, "--version"}, {}, "/dev/null", std::chrono::seconds(20));
    if (!r.started && r.startError == ENOEXEC)
        return "this machine's kernel will not run " + build.loader +
               " (execve: Exec format error): it runs no 32-bit x86 code, so no Wine can run a "
               "32-bit Windows program here";
    return "";
}

bool preparePrefix(const WindowsBuild& build, std::string& why) {
    // No display: Wine must not try to open windows, and there is none in CI anyway.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    fs::create_directories(homeFolder());

    FileLock lock(build.prefix + ".lock", std::chrono::seconds(120));
    if (!lock.held()) {
        why = "another test held " + build.prefix + ".lock for two minutes";
        return false;
    }
    // The prefix is made for the Wine installed when it was made; another Wine gets a new one.
    const std::string ready = build.prefix + "/dotgold-prefix-ready";
    const std::string wine = installedWine(build);
    if (readFile(ready) == wine) return true;

    // A prefix that an earlier run left half made is made anew.
    std::error_code ignored;
    fs::remove_all(build.prefix, ignored);
    const std::string log = build.prefix + ".log";
    fs::remove(log, ignored);
    std::vector<std::string> env = wineEnvironment(build);
    // A minute for it all (README.md says how long it took here), or the Wine is taken to hang.
    const auto end = Clock::now() + std::chrono::seconds(60);
    auto left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    };
    Outcome boot = runBounded({build.loader, "wineboot", "--init"}, env, log, left());
    if (!boot.finished || !WIFEXITED(boot.status) || WEXITSTATUS(boot.status) != 0) {
        stopWine(build);
        why = (boot.finished ? "wineboot failed (wait status " + std::to_string(boot.status) + ")"
                             : std::string("wineboot did not end within a minute")) +
              " making " + build.prefix + "; its log:\n" + tail(log);
        return false;
    }
    // wineboot returns before the server has written the registry out; it does so as it ends.
    Outcome server = runBounded({WINESERVER_PROGRAM, "--wait"}, env, log, left());
    if (!server.finished) {
        stopWine(build);
        why = "the wineserver of " + build.prefix +
              " did not end within a minute of wineboot's start";
        return false;
    }
    std::ofstream(ready) << wine;
    return true;
}

void stopWine(const WindowsBuild& build) {
    runBounded({WINESERVER_PROGRAM, "--kill"}, wineEnvironment(build), "/dev/null",
               std::chrono::seconds(20));
}

namespace {

std::vector<std::string> programEnvironment(const WindowsBuild& build,
                                            std::optional<time_t> clock) {
    std::vector<std::string> env = wineEnvironment(build);
    if (clock) {
        // The dynamic loader picks the library of the process's own width for $LIB: Wine runs
        // 32-bit and 64-bit processes side by side.
        std::vector<std::string> frozen = frozenClockEnvironment(*clock, FAKETIME_PRELOAD);
        env.insert(env.end(), frozen.begin(), frozen.end());
        // The same second for the 64-bit time functions of 32-bit programs, which libfaketime
        // does not replace (frozen_time64.cpp, preloaded with it).
        env.push_back("FROZEN_TIME64_SECONDS=" + std::to_string((long long)*clock));
    }
    return env;
}

Launch wineLaunch(const WindowsBuild& build, const std::string& exe, std::vector<std::string> args,
                  std::optional<time_t> clock) {
    Launch l;
    l.argv = {build.loader, exe};
    l.argv.insert(l.argv.end(), args.begin(), args.end());
    l.env = programEnvironment(build, clock);
    return l;
}

}  // namespace

WineProgram::WineProgram(const WindowsBuild& build, const std::string& exe,
                         std::vector<std::string> args, std::optional<time_t> clock)
    : run_(wineLaunch(build, exe, std::move(args), clock)) {}

bool WineProgram::waitUntilReadingKeys(std::chrono::milliseconds deadline) {
    return run_.waitFor(
        [&](const VtermScreen&) {
            termios modes = run_.keyModesNow();
            return (modes.c_lflag & (ICANON | ECHO)) == 0;
        },
        deadline);
}

std::string clockCannotBeFrozen(const WindowsBuild& build) {
    WineProgram probe(build, build.probe, {"clock"}, searchFrom);
    bool read =
        probe.start() &&
        probe.waitFor([](const VtermScreen& s) { return s.text(0, 1) == "clock done"; }, wineStart);
    const std::string shown = probe.screen().text(0, 0);
    probe.send("x");
    probe.waitExit();
    if (!read) return "the probe showed no time: " + probe.why();
    const std::string frozen = "time " + std::to_string((long long)searchFrom);
    if (shown == frozen) return "";
    return "libfaketime does not freeze the clock of " + build.name +
           " programs under this Wine: the probe, its " + "clock frozen at " +
           fakeTimeString(searchFrom) + " UTC (" + frozen + "), read \"" + shown + "\"";
}
