#include "runs.h"

#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <sstream>

#include "pty_run.h"
#include "tools.h"

namespace {

// Long enough for a run under valgrind on a busy machine.
const std::chrono::milliseconds settle{60000};

std::string appended(const char* name, const std::string& add, char separator) {
    const char* now = getenv(name);
    return std::string(name) + "=" + (now && *now ? std::string(now) + separator : "") + add;
}

std::string describeStatus(int status) {
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

bool requireProgram(const std::string& name, std::string* path, std::string* error) {
    *path = findProgram(name);
    if (path->empty()) *error = name + " not found on PATH";
    return !path->empty();
}

// The number after "name:" on a line of its own in text; -1 when there is none.
long long numberAfter(const std::string& text, const std::string& name) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        size_t at = line.find(name);
        if (at != std::string::npos) return atoll(line.c_str() + at + name.size());
    }
    return -1;
}

// A word of a printed command, quoted where a shell would split or expand it.
std::string quoted(const std::string& s) {
    if (s.find_first_of(" *\x27\"$;") == std::string::npos) return s;
    return "\x27" + s + "\x27";
}

// What commandLog() gives.
std::vector<std::string> commandsRun;

void logCommand(const std::vector<std::string>& env, const std::vector<std::string>& argv) {
    std::string line;
    for (const std::string& e : env) line += quoted(e) + " ";
    for (size_t i = 0; i < argv.size(); ++i) line += (i ? " " : "") + quoted(argv[i]);
    commandsRun.push_back(line);
}

}  // namespace

const std::vector<std::string>& commandLog() { return commandsRun; }

std::vector<std::string> frozenClock(const Setup& setup, time_t t) {
    return {
        appended("LD_PRELOAD", setup.faketime, ':'),
        "FAKETIME=" + fakeTimeString(t),
        // The pause after a lone ESC runs on the monotonic clock, which must go on.
        "FAKETIME_DONT_FAKE_MONOTONIC=1",
        // libfaketime reads an absolute time as local time.
        "TZ=UTC",
        // A sanitizer build: libfaketime is loaded before the sanitizer's runtime, and the leak
        // check at exit cannot stop a process that strace already traces.
        appended("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", ':'),
    };
}

bool playKeys(const std::vector<std::string>& argv, const std::vector<std::string>& env,
              const std::vector<ScriptKey>& keys, std::string* error) {
    std::vector<std::string> changes = env;
    changes.push_back("TERM=xterm-256color");
    changes.push_back("LC_ALL=C.UTF-8");
    logCommand(changes, argv);
    PtyRun run(argv, environmentWith(changes), benchCols, benchRows);
    if (!run.start() || !run.waitIdle(settle)) {
        *error = run.error();
        return false;
    }
    for (size_t i = 0; i < keys.size(); ++i) {
        run.type(keys[i].bytes);
        bool last = i + 1 == keys.size();
        if (!last && !run.waitIdle(settle)) {
            *error = run.error() + " (after key " + std::to_string(i + 1) + ", " +
                     nameOf(keys[i].kind) + ")";
            return false;
        }
    }
    int status = 0;
    if (!run.waitExit(settle, &status)) {
        *error = run.error();
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = argv[0] + " ended with " + describeStatus(status);
        return false;
    }
    return true;
}

bool traceFrames(const Setup& setup, const KeyScript& script, std::vector<TracedFrame>* frames,
                 std::string* error) {
    std::string strace;
    if (!requireProgram("strace", &strace, error)) return false;
    std::string log = setup.work + "/strace.log";
    std::vector<std::string> argv = {strace,
                                     "-f",
                                     "-qq",
                                     "-e",
                                     "trace=openat,open,close,read,write",
                                     "-e",
                                     "signal=none",
                                     "-xx",
                                     "-s",
                                     "1000000",
                                     "-o",
                                     log};
    // The clock is frozen for the game only, not for strace.
    for (const std::string& e : frozenClock(setup, script.clock)) {
        argv.push_back("-E");
        argv.push_back(e);
    }
    argv.push_back(setup.game);
    if (!playKeys(argv, {}, script.keys, error)) return false;
    if (!framesOfTrace(readWholeFile(log), frames, error)) return false;
    if (frames->size() != script.keys.size() + 1) {
        *error = "the log holds " + std::to_string(frames->size() - 1) + " key reads for " +
                 std::to_string(script.keys.size()) + " keys typed";
        return false;
    }
    for (size_t i = 0; i < script.keys.size(); ++i) {
        if ((*frames)[i + 1].key != script.keys[i].bytes) {
            *error = "key read " + std::to_string(i + 1) + " is not the key typed";
            return false;
        }
    }
    if ((*frames)[0].writes.empty()) {
        *error = "the first screen was not written";
        return false;
    }
    return true;
}

namespace {

// The program under callgrind, a profile part ending each time it is about to enter a
// function matching `until`; the parts' instructions in order, the last one up to its end.
bool profileParts(const Setup& setup, const std::string& name,
                  const std::vector<std::string>& program, const std::string& until,
                  const std::vector<std::string>& env, const std::vector<ScriptKey>& keys,
                  std::vector<long long>* parts, std::string* error) {
    std::string valgrind;
    if (!requireProgram("valgrind", &valgrind, error)) return false;
    std::string out = setup.work + "/" + name + ".callgrind";
    std::vector<std::string> argv = {valgrind, "--tool=callgrind", "--dump-before=" + until,
                                     "--callgrind-out-file=" + out};
    argv.insert(argv.end(), program.begin(), program.end());
    if (!playKeys(argv, env, keys, error)) return false;
    std::vector<std::string> files = filesStartingWith(setup.work, name + ".callgrind");
    parts->assign(files.size(), -1);
    for (const std::string& f : files) {
        std::string text = readWholeFile(f);
        long long part = numberAfter(text, "part:");
        long long total = numberAfter(text, "summary:");
        if (part < 1 || part > (long long)parts->size() || total < 0) {
            *error = "cannot read the callgrind profile " + f;
            return false;
        }
        (*parts)[(size_t)part - 1] = total;
    }
    if (std::count(parts->begin(), parts->end(), -1) != 0) {
        *error = "callgrind's profile parts of " + name + " are not numbered 1 to " +
                 std::to_string(parts->size());
        return false;
    }
    return true;
}

}  // namespace

bool countInstructions(const Setup& setup, const KeyScript& script,
                       std::vector<long long>* perFrame, long long* startup, std::string* error) {
    // A part ends each time the host is about to wait for a key. In order: the start-up to the
    // _kbhit of the set-up, the first screen, one for each key, then the rest of the Escape key
    // after its short wait, and the end of the program.
    std::vector<long long> parts;
    if (!profileParts(setup, "frames", {setup.game}, "*waitForInput*",
                      frozenClock(setup, script.clock), script.keys, &parts, error))
        return false;
    size_t keys = script.keys.size();
    if (parts.size() != keys + 3) {
        *error = "callgrind wrote " + std::to_string(parts.size()) + " profile parts for " +
                 std::to_string(keys) + " keys";
        return false;
    }
    *startup = parts[0];
    perFrame->assign(parts.begin() + 1, parts.begin() + 1 + (long)keys + 1);
    perFrame->back() += parts.back();
    return true;
}

bool startupInstructions(const Setup& setup, long long* game, long long* trivial,
                         std::string* error) {
    std::vector<ScriptKey> escape = {{FrameKind::exit, "\x1b"}};
    std::vector<long long> parts;
    // The game: to the _kbhit of its set-up, then to its first wait for a key.
    if (!profileParts(setup, "start-game", {setup.game}, "*waitForInput*", {}, escape, &parts,
                      error))
        return false;
    if (parts.size() < 3) {
        *error = "callgrind wrote " + std::to_string(parts.size()) +
                 " profile parts for the game's start";
        return false;
    }
    *game = parts[0] + parts[1];
    // The trivial program: to its read of the key.
    if (!profileParts(setup, "start-trivial", {setup.trivial}, "read", {}, escape, &parts, error))
        return false;
    if (parts.size() != 2) {
        *error = "callgrind wrote " + std::to_string(parts.size()) +
                 " profile parts for the trivial program";
        return false;
    }
    *trivial = parts[0];
    return true;
}

bool peakMemory(const Setup& setup, const std::vector<std::string>& program,
                const std::vector<std::string>& env, const std::vector<ScriptKey>& keys, long* kib,
                std::string* error) {
    std::string report = setup.work + "/time.txt";
    std::vector<std::string> argv = {"/usr/bin/time", "-v", "-o", report};
    argv.insert(argv.end(), program.begin(), program.end());
    if (findProgram(argv[0]).empty()) {
        *error = "/usr/bin/time not found";
        return false;
    }
    if (!playKeys(argv, env, keys, error)) return false;
    *kib = (long)numberAfter(readWholeFile(report), "Maximum resident set size (kbytes):");
    if (*kib <= 0) {
        *error = "no maximum resident set size in " + report;
        return false;
    }
    return true;
}

bool startupTimes(const std::vector<std::string>& program, const std::vector<std::string>& env,
                  int runs, std::vector<double>* micros, std::string* error) {
    std::vector<std::string> changes = env;
    changes.push_back("TERM=xterm-256color");
    changes.push_back("LC_ALL=C.UTF-8");
    std::vector<std::string> environment = environmentWith(changes);
    logCommand(changes, program);
    for (int i = 0; i < runs; ++i) {
        PtyRun run(program, environment, benchCols, benchRows);
        PtyRun::Clock::time_point first;
        if (!run.start() || !run.waitFirstOutput(settle, &first)) {
            *error = run.error();
            return false;
        }
        micros->push_back(std::chrono::duration<double, std::micro>(first - run.started()).count());
        run.type("\x1b");
        int status = 0;
        if (!run.waitExit(settle, &status)) {
            *error = run.error();
            return false;
        }
    }
    return true;
}
