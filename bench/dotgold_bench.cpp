// The rendering benchmark: the built game in an 80 x 25 pseudo-terminal with its clock frozen
// and a fixed key script, counted from outside (README.md here). For each kind of frame: the
// write() calls and bytes, the lower bound of the bytes and the instructions; then the peak
// memory and the start-up against a trivial program.
//
//   dotgold_bench [--update-readme | --check-readme] [--keep] [--runs N] [--game PATH] [--trivial
//   PATH]
//
// Prints the figures. --update-readme also writes them into README.md between its markers.
// --check-readme runs the key script once (and one timed start of each program, no callgrind)
// and fails unless each frame's write() calls, bytes and lower bound are those README.md shows,
// naming each one measured now that differs and the command that writes them there; it prints
// nothing when they agree and writes no file: what ctest's bench_smoke runs. --keep: the
// callgrind profiles stay in the work directory.
// --runs: timed starts of each program (300). Exit status 1 when a run or the check fails.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "frame_bound.h"
#include "frozen_clock.h"
#include "game_launch.h"
#include "key_script.h"
#include "measure.h"
#include "proc_files.h"
#include "replay.h"
#include "report.h"
#include "terminal_keys.h"

namespace {

const int benchCols = 80;
const int benchRows = 25;
const char* const refresh =
    "cmake --build --preset native --target dotgold_bench && build/native/bench/dotgold_bench "
    "--update-readme";

struct Options {
    bool update = false;
    bool check = false;
    bool keep = false;
    int runs = 300;
    std::string game = builtGame;
    std::string trivial = TRIVIAL_PROGRAM;
    std::string readme = BENCH_README;
};

bool parseOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--update-readme")
            o->update = true;
        else if (a == "--check-readme")
            o->check = true;
        else if (a == "--keep")
            o->keep = true;
        else if (a == "--runs" && hasValue)
            o->runs = std::max(1, atoi(argv[++i]));
        else if (a == "--game" && hasValue)
            o->game = argv[++i];
        else if (a == "--trivial" && hasValue)
            o->trivial = argv[++i];
        else
            return false;
    }
    return !(o->update && o->check);
}

int fail(const std::string& stage, const std::string& error) {
    fprintf(stderr, "dotgold_bench: %s: %s\n", stage.c_str(), error.c_str());
    return 1;
}

std::string today() {
    time_t now = time(nullptr);
    tm utc;
    gmtime_r(&now, &utc);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

// The frames of the key script with their bounds; the screens replayed from their bytes, on a
// terminal that takes UTF-8 or an 8-bit one.
bool frameRows(const KeyScript& script, const Played& played, bool utf8,
               std::vector<FrameRow>* rows, std::string* error) {
    if (played.frames.size() != script.keys.size() + 1) {
        *error = std::to_string(played.frames.size()) + " frames for " +
                 std::to_string(script.keys.size()) + " keys";
        return false;
    }
    if (played.frames[0].bytes.empty()) {
        *error = "the first screen was not written";
        return false;
    }
    std::vector<ShownScreen> screens = screensOfFrames(played.frames, benchCols, benchRows, utf8);
    for (size_t i = 0; i < played.frames.size(); ++i) {
        FrameRow r;
        r.kind = i == 0 ? FrameKind::firstScreen : script.keys[i - 1].kind;
        r.key = i == 0 ? "" : shownKey(script.keys[i - 1].bytes);
        r.writes = played.frames[i].writes;
        r.bytes = (long)played.frames[i].bytes.size();
        ShownScreen after = screens[i + 1];
        // Escape ends the game: its frame hands the terminal back.
        after.handedBack = r.kind == FrameKind::exit;
        r.bound = frameLowerBound(screens[i], after);
        r.instructions = -1;
        // The frame itself is a way to draw it: a bound above it is a fault of the model.
        if (r.bound < 0 || r.bytes < r.bound) {
            *error = std::string(nameOf(r.kind)) + " frame " + std::to_string(i) + ": " +
                     std::to_string(r.bytes) + " bytes, and a bound of " + std::to_string(r.bound);
            return false;
        }
        rows->push_back(r);
    }
    return true;
}

const char* const waitPattern = "console_host::terminal::waitForInput*";

// Callgrind's parts end where the host is about to wait on the terminal, in the one function
// that waits on it (the host core's port has a member of the same name that calls it, which a
// wider pattern would count twice). Before the set-up's _kbhit, the question of ambiguous widths
// waits for its answer too, once or more as the answer comes: those parts are the start-up's.
// A run of `keys` keys has these parts after them: the first screen, one for each key, the rest
// of the Escape key after its short wait, and the end of the program.
bool partsAfterStart(const std::vector<long long>& parts, size_t keys, size_t* startParts,
                     std::string* error) {
    const size_t after = keys + 2;
    if (parts.size() <= after) {
        *error = "callgrind wrote " + std::to_string(parts.size()) + " profile parts for " +
                 std::to_string(keys) + " keys";
        return false;
    }
    *startParts = parts.size() - after;
    return true;
}

long long sumOf(const std::vector<long long>& parts, size_t count) {
    long long sum = 0;
    for (size_t i = 0; i < count; ++i) sum += parts[i];
    return sum;
}

// Instructions of each frame, from one wait for a key to the next.
bool countInstructions(const Options& o, const KeyScript& script, const std::string& work,
                       std::vector<FrameRow>* rows, std::string* error) {
    std::vector<long long> parts;
    size_t start;
    if (!profileParts(gameLaunch(script.clock, o.game), waitPattern, script.keys, work, "frames",
                      &parts, error) ||
        !partsAfterStart(parts, script.keys.size(), &start, error))
        return false;
    for (size_t i = 0; i < rows->size(); ++i) (*rows)[i].instructions = parts[start + i];
    rows->back().instructions += parts.back();
    return true;
}

// Instructions from the start until the first wait for a key, the first frame written.
bool startInstructions(const Options& o, const std::string& work, Figures* f, std::string* error) {
    const std::vector<ScriptKey> escape = {{FrameKind::exit, keys::escape}};
    std::vector<long long> parts;
    // The game: to the _kbhit of its set-up, then to its first wait for a key.
    size_t start;
    if (!profileParts(gameLaunch(std::nullopt, o.game), waitPattern, escape, work, "start-game",
                      &parts, error) ||
        !partsAfterStart(parts, escape.size(), &start, error))
        return false;
    f->gameStartInstructions = sumOf(parts, start + 1);
    // The trivial program: to its read of the key.
    if (!profileParts(gameLaunch(std::nullopt, o.trivial), "read", escape, work, "start-trivial",
                      &parts, error))
        return false;
    if (parts.size() != 2) {
        *error = "callgrind wrote " + std::to_string(parts.size()) +
                 " profile parts for the trivial program";
        return false;
    }
    f->trivialStartInstructions = parts[0];
    return true;
}

bool measurePeaks(const Options& o, const KeyScript& script, long firstPeak, Figures* f,
                  std::string* error) {
    struct MemoryRun {
        const char* what;
        Launch launch;
        std::vector<ScriptKey> keys;
    };
    const MemoryRun memoryRuns[] = {
        {"dotgold, the whole key script (clock frozen by libfaketime)",
         gameLaunch(script.clock, o.game), script.keys},
        {"dotgold, moves, Enter and Escape (no libfaketime)", gameLaunch(std::nullopt, o.game),
         fieldFreeKeys()},
        {"trivial C++ program: one frame, one key",
         gameLaunch(std::nullopt, o.trivial),
         {{FrameKind::exit, keys::escape}}},
    };
    const int repeats = o.check ? 1 : 9;
    for (const MemoryRun& m : memoryRuns) {
        Runs runs{m.what, {}};
        // The key script's own run is the first of the first row.
        if (f->peakMemoryKb.empty()) runs.values.push_back((double)firstPeak);
        while ((int)runs.values.size() < repeats) {
            Played played;
            if (!play(m.launch, m.keys, &played, error)) return false;
            runs.values.push_back((double)played.peakKb);
        }
        f->peakMemoryKb.push_back(runs);
        if (o.check) break;
    }
    return true;
}

bool measureStartups(const Options& o, Figures* f, std::string* error) {
    Runs game{"dotgold", {}}, trivial{"trivial C++ program", {}};
    const int runs = o.check ? 1 : o.runs;
    // Taken in turns, so that whatever else the machine does falls on both alike.
    for (int i = 0; i < runs; ++i) {
        double micros = 0;
        if (!startupMicros(gameLaunch(std::nullopt, o.game), &micros, error)) return false;
        game.values.push_back(micros);
        if (!startupMicros(gameLaunch(std::nullopt, o.trivial), &micros, error)) return false;
        trivial.values.push_back(micros);
    }
    f->startupMicros = {game, trivial};
    return true;
}

// The pause after a lone ESC, in which an arrow split on the way still comes whole, and then
// the end of the game.
bool measureEscapes(const Options& o, Figures* f, std::string* error) {
    Runs escapes{"dotgold", {}};
    const int runs = o.check ? 1 : 20;
    for (int i = 0; i < runs; ++i) {
        double millis = 0;
        if (!escapeMillis(gameLaunch(std::nullopt, o.game), &millis, error)) return false;
        escapes.values.push_back(millis);
    }
    f->escapeMillis = {escapes};
    return true;
}

int runBenchmark(const Options& o, const std::string& work) {
    std::optional<KeyScript> script = benchmarkScript(searchFrom, searchSpan);
    if (!script) return fail("key script", "no clock value gives a field the script fits");
    Figures f;
    f.when = today();
    f.cores = (int)sysconf(_SC_NPROCESSORS_ONLN);
    f.script = *script;

    std::string error;
    Played played;
    if (!play(gameLaunch(script->clock, o.game), script->keys, &played, &error))
        return fail("key script run", error);
    if (!frameRows(*script, played, true, &f.frames, &error)) return fail("lower bound", error);
    // The same keys in a C locale: no UTF-8, the glyphs in ASCII and DEC Special Graphics.
    Launch eightBit = gameLaunch(script->clock, o.game);
    eightBit.env.push_back("LC_ALL=C");
    eightBit.utf8 = false;
    Played playedEightBit;
    if (!play(eightBit, script->keys, &playedEightBit, &error))
        return fail("key script run in a C locale", error);
    if (!frameRows(*script, playedEightBit, false, &f.framesEightBit, &error))
        return fail("lower bound in a C locale", error);
    if (!o.check) {
        if (!countInstructions(o, *script, work, &f.frames, &error))
            return fail("callgrind run", error);
        if (!startInstructions(o, work, &f, &error)) return fail("callgrind start-up", error);
    }
    if (!measurePeaks(o, *script, played.peakKb, &f, &error)) return fail("peak memory", error);
    if (!measureStartups(o, &f, &error)) return fail("start-up", error);
    if (!measureEscapes(o, &f, &error)) return fail("Escape", error);

    const std::string section = report(f);
    // The check, a test, says nothing when it passes.
    if (!o.check) {
        printf(
            "%s\nCommands run, each in an 80 x 25 pseudo-terminal, keys typed one at a time once "
            "the program "
            "waits for the next:\n\n",
            section.c_str());
        for (const std::string& c : commandsRun()) printf("    %s\n", c.c_str());
    }

    const std::string readme = readFile(o.readme);
    if (o.check) {
        std::string d = frameDifferences(readme, utf8Heading, f.frames) +
                        frameDifferences(readme, eightBitHeading, f.framesEightBit);
        if (!d.empty())
            return fail("check of " + o.readme, "the figures there are not those measured now:\n" +
                                                    d + "Refresh them with: " + refresh);
    }
    if (o.update) {
        std::string updated;
        if (!withFigures(readme, section, &updated, &error)) return fail(o.readme, error);
        std::ofstream out(o.readme, std::ios::binary);
        if (!(out << updated)) return fail(o.readme, strerror(errno));
        printf("\nWritten into %s.\n", o.readme.c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, &o)) {
        fprintf(stderr,
                "usage: %s [--update-readme | --check-readme] [--keep] [--runs N] [--game PATH] "
                "[--trivial PATH]\n",
                argv[0]);
        return 2;
    }
    // Callgrind's profiles go into a work directory of their own; the check runs no callgrind.
    std::string work;
    if (!o.check) {
        const char* tmp = getenv("TMPDIR");
        work = std::string(tmp && *tmp ? tmp : "/tmp") + "/dotgold-bench.XXXXXX";
        if (!mkdtemp(&work[0])) return fail("work directory", strerror(errno));
    }
    int status = runBenchmark(o, work);
    if (work.empty()) return status;
    if (o.keep) {
        fprintf(stderr, "dotgold_bench: callgrind profiles in %s\n", work.c_str());
    } else {
        std::error_code ignored;
        std::filesystem::remove_all(work, ignored);
    }
    return status;
}
