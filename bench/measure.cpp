#include "measure.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "frozen_clock.h"
#include "game_screens.h"
#include "proc_files.h"
#include "terminal_keys.h"

namespace {

// Long enough for a run under valgrind on a busy machine.
const milliseconds settle{60000};

// A word of a printed command, quoted where a shell would split or expand it.
std::string quoted(const std::string& s) {
    if (s.find_first_of(" *\x27\"$;") == std::string::npos) return s;
    return "\x27" + s + "\x27";
}

std::vector<std::pair<std::string, int>> commandCounts;

void logCommand(const Launch& launch) {
    std::string line =
        "[" + std::to_string(launch.cols) + " x " + std::to_string(launch.rows) + "] ";
    for (const std::string& e : launch.env) line += quoted(e) + " ";
    for (size_t i = 0; i < launch.argv.size(); ++i) line += (i ? " " : "") + quoted(launch.argv[i]);
    for (auto& c : commandCounts)
        if (c.first == line) {
            ++c.second;
            return;
        }
    commandCounts.push_back({line, 1});
}

// The counters of the program now (or as it ended); false, with *error, when they cannot be read.
bool countersOf(PtySession& run, IoCounters* io, std::string* error) {
    if (run.io(io)) return true;
    *error = "cannot read /proc/" + std::to_string(run.pid()) + "/io";
    return false;
}

// The frame since `before`: the bytes that reached the terminal since `shown` of them had, and
// the program's writes. Every byte written must be one that reached the terminal.
bool frameSince(const PtySession& run, size_t shown, const IoCounters& before,
                const IoCounters& now, Frame* frame, std::string* error) {
    frame->bytes = run.transcript().substr(shown);
    frame->writes = now.syscw - before.syscw;
    unsigned long long written = now.wchar - before.wchar;
    if (written != frame->bytes.size()) {
        *error = "the program wrote " + std::to_string(written) +
                 " bytes between two waits for a key, and " + std::to_string(frame->bytes.size()) +
                 " of them reached the terminal: it wrote elsewhere too, so its write() calls are "
                 "not the frame's";
        return false;
    }
    return true;
}

// How the screen differs from the first one the game draws for the field, on a terminal of
// the screen's size: "" when it is that one. The player is the terminal's glyph for the game's
// character 1: ☺ in UTF-8, where an 8-bit terminal has none, @.
std::string firstScreenDifferences(const VtermScreen& shown, const Placements& field, bool utf8) {
    Picture want = firstScreen(field).grown(shown.cols(), shown.rows());
    if (!utf8) want.put(startCell, '@', grey);
    return want.differences(shown);
}

std::string describeEnd(const Launch& launch, const PtySession& run) {
    return launch.argv[0] + " ended with " + run.describeStatus();
}

}  // namespace

bool play(const Launch& launch, const std::vector<ScriptKey>& keys, Played* played,
          std::string* error, const std::optional<Placements>& field) {
    logCommand(launch);
    PtySession run(launch);
    played->otherField = false;
    if (!run.start() || !run.waitIdle(settle)) {
        *error = run.why();
        return false;
    }
    if (field) {
        std::string d = firstScreenDifferences(run.screen(), *field, launch.utf8);
        if (!d.empty()) {
            played->otherField = true;
            *error = "the first screen is not that of the field " + describe(*field) + ": " + d;
            return false;
        }
    }
    IoCounters last, now;
    if (!countersOf(run, &last, error)) return false;
    // The first frame: everything from the program's start, where its counters began at zero,
    // but for the write that makes libfaketime's semaphore when the program first asks for the
    // time (frozen_clock.h): then, and only then, that many more bytes were written than reached
    // the terminal.
    IoCounters start;
    if (last.wchar - run.transcript().size() == frozenClockSemaphoreBytes) {
        start.wchar = frozenClockSemaphoreBytes;
        start.syscw = 1;
    }
    played->frames.clear();
    played->peakKb = memoryOf(run.pid()).hwmKb;
    Frame frame;
    if (!frameSince(run, 0, start, last, &frame, error)) return false;
    played->frames.push_back(frame);
    for (size_t i = 0; i < keys.size(); ++i) {
        size_t shown = run.transcript().size();
        run.send(keys[i].bytes);
        bool lastKey = i + 1 == keys.size();
        if (!(lastKey ? run.waitExit(settle) : run.waitIdle(settle))) {
            *error = run.why() + " (after key " + std::to_string(i + 1) + ", " +
                     nameOf(keys[i].kind) + ")";
            return false;
        }
        if (!lastKey) played->peakKb = memoryOf(run.pid()).hwmKb;
        if (!countersOf(run, &now, error) || !frameSince(run, shown, last, now, &frame, error))
            return false;
        played->frames.push_back(frame);
        last = now;
    }
    if (!WIFEXITED(run.waitStatus()) || WEXITSTATUS(run.waitStatus()) != 0) {
        *error = describeEnd(launch, run);
        return false;
    }
    if (played->peakKb <= 0) {
        *error = "cannot read the peak memory of " + launch.argv[0];
        return false;
    }
    return true;
}

namespace {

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

// The files in dir whose names start with prefix.
std::vector<std::string> filesStartingWith(const std::string& dir, const std::string& prefix) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).compare(0, prefix.size(), prefix) == 0)
                names.push_back(dir + "/" + e->d_name);
        closedir(d);
    }
    return names;
}

}  // namespace

bool profileParts(const Launch& launch, const std::string& until,
                  const std::vector<ScriptKey>& keys, const std::string& dir,
                  const std::string& name, std::vector<long long>* parts, std::string* error) {
    // The profile of the process started, by its pid: a child it forked would run on under
    // callgrind and write a profile of its own.
    const std::string out = dir + "/" + name + ".callgrind.%p";
    Launch profiled = launch;
    // Each part names its functions and files in full, so that callgrind_annotate reads a part
    // kept (--keep) on its own.
    profiled.argv = {VALGRIND_PROGRAM,        "--tool=callgrind",  "--dump-before=" + until,
                     "--compress-strings=no", "--compress-pos=no", "--callgrind-out-file=" + out};
    profiled.argv.insert(profiled.argv.end(), launch.argv.begin(), launch.argv.end());
    logCommand(profiled);
    PtySession run(profiled);
    bool ran = run.start() && run.waitIdle(settle);
    for (size_t i = 0; ran && i < keys.size(); ++i) {
        run.send(keys[i].bytes);
        ran = i + 1 == keys.size() ? run.waitExit(settle) : run.waitIdle(settle);
    }
    if (!ran || !WIFEXITED(run.waitStatus()) || WEXITSTATUS(run.waitStatus()) != 0) {
        *error = ran ? describeEnd(profiled, run) : run.why();
        return false;
    }
    const std::string ours = name + ".callgrind." + std::to_string(run.pid());
    std::vector<std::string> files;
    for (const std::string& f : filesStartingWith(dir, ours)) {
        char after = f.size() > dir.size() + 1 + ours.size() ? f[dir.size() + 1 + ours.size()] : 0;
        if (after == 0 || after == '.') files.push_back(f);
    }
    parts->assign(files.size(), -1);
    for (const std::string& f : files) {
        std::string text = readFile(f);
        long long part = numberAfter(text, "part:");
        long long total = numberAfter(text, "summary:");
        if (part < 1 || part > (long long)parts->size() || total < 0) {
            *error = "cannot read the callgrind profile " + f;
            return false;
        }
        (*parts)[(size_t)part - 1] = total;
    }
    if (parts->empty() || std::count(parts->begin(), parts->end(), -1) != 0) {
        *error = "callgrind's profile parts of " + name + " are not numbered 1 to " +
                 std::to_string(parts->size());
        return false;
    }
    return true;
}

bool startupMicros(const Launch& launch, double* micros, std::string* error) {
    logCommand(launch);
    PtySession run(launch);
    if (!run.start() ||
        !run.waitFor([&](const VtermScreen&) { return !run.transcript().empty(); }, settle)) {
        *error = run.why();
        return false;
    }
    *micros =
        std::chrono::duration<double, std::micro>(run.firstOutputAt() - run.startedAt()).count();
    run.send(keys::escape);
    if (!run.waitExit(settle)) {
        *error = run.why();
        return false;
    }
    return true;
}

bool escapeMillis(const Launch& launch, double* millis, std::string* error) {
    logCommand(launch);
    PtySession run(launch);
    if (!run.start() || !run.waitIdle(settle)) {
        *error = run.why();
        return false;
    }
    const auto typed = PtySession::Clock::now();
    run.send(keys::escape);
    if (!run.waitExit(settle)) {
        *error = run.why();
        return false;
    }
    *millis = std::chrono::duration<double, std::milli>(PtySession::Clock::now() - typed).count();
    return true;
}

std::vector<std::string> commandsRun() {
    std::vector<std::string> lines;
    for (const auto& c : commandCounts)
        lines.push_back(c.first +
                        (c.second > 1 ? "    # " + std::to_string(c.second) + " runs" : ""));
    return lines;
}
