// The rendering benchmark: the built game in pseudo-terminals of 80 x 25 and 200 x 60 with its
// clock frozen and a fixed key script, counted from outside (README.md here). For each kind of
// frame: the write() calls and bytes, the lower bound of the bytes and the instructions; then the
// peak memory and the start-up against a trivial program.
//
//   dotgold_bench [--update | --check] [--keep] [--runs N] [--game PATH] [--trivial PATH]
//   [--real-clock]
//
// Prints the figures. --update plays the key script once on each kind of terminal and writes
// each frame's write() calls, bytes and lower bound into expected_frames.tsv. --check plays it
// so too (and one timed start of each program, no callgrind) and fails unless they are those
// expected_frames.tsv holds, naming each one that differs and the command that writes them
// there; it prints nothing when they agree and writes no file: what ctest's bench_smoke runs.
// --keep: the callgrind profiles stay in the work directory. --runs: timed starts of each
// program (300). Exit status 1 when a run or the check fails.
//
// A program that names no program interpreter (linked statically: no dynamic loader, so no
// LD_PRELOAD) cannot have its clock frozen by libfaketime: it plays the key script at the real
// clock (real_clock.h), each run started in a second whose field takes the script, and the
// instructions of its frames are not counted (a run under callgrind would meet a field of its
// own). --real-clock runs any program so. The expected frames are those of the frozen clock:
// --update and --check refuse the real one.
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

#include "expected_frames.h"
#include "frame_bound.h"
#include "frozen_clock.h"
#include "game_launch.h"
#include "key_script.h"
#include "measure.h"
#include "proc_files.h"
#include "program_interpreter.h"
#include "real_clock.h"
#include "replay.h"
#include "report.h"
#include "terminal_keys.h"

namespace {

// The terminals the key script is played on: the console's own size, in UTF-8 and in a C
// locale, and a large terminal, where a frame's work on rows that did not change would show.
const TableKind tableKinds[] = {
    {"utf8 80x25", "In a UTF-8 locale (LC_ALL=C.UTF-8), TERM=xterm-256color, 80 x 25:", 80, 25,
     true, true},
    {"C 80x25",
     "In a C locale (LC_ALL=C), on an 8-bit terminal, 80 x 25: one byte a glyph, shades and "
     "lines in DEC Special Graphics:",
     80, 25, false, false},
    {"utf8 200x60", "In a UTF-8 locale, 200 x 60:", 200, 60, true, true},
};

const char* const refresh =
    "cmake --build --preset native --target dotgold_bench && build/native/bench/dotgold_bench "
    "--update";

struct Options {
    bool update = false;
    bool check = false;
    bool keep = false;
    bool realClock = false;
    int runs = 300;
    std::string game = builtGame;
    std::string trivial = TRIVIAL_PROGRAM;
    std::string expected = EXPECTED_FRAMES;
};

bool parseOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--update")
            o->update = true;
        else if (a == "--check")
            o->check = true;
        else if (a == "--keep")
            o->keep = true;
        else if (a == "--real-clock")
            o->realClock = true;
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

// Why the program's clock cannot be frozen, so that it plays the key script at the real clock;
// nullopt when libfaketime freezes it. A file that is not an ELF program this reads (a script
// that runs the game, say) is given the frozen clock: its first screen shows whether that took.
std::optional<std::string> whyRealClock(const Options& o) {
    if (o.realClock) return "--real-clock asks for it";
    if (namesProgramInterpreter(readFile(o.game)) == false)
        return "the program names no program interpreter (linked statically), so libfaketime, a "
               "preloaded library, cannot reach its clock";
    return std::nullopt;
}

Launch scriptLaunch(const Options& o, std::optional<time_t> frozenAt, const TableKind& kind) {
    Launch launch = gameLaunch(frozenAt, o.game);
    launch.cols = kind.cols;
    launch.rows = kind.rows;
    if (!kind.utf8) {
        // No UTF-8: the glyphs in ASCII and DEC Special Graphics.
        launch.env.push_back("LC_ALL=C");
        launch.utf8 = false;
    }
    return launch;
}

// How many times a run of the key script at the real clock is started, each in the next second
// whose field takes the script, before the benchmark gives up.
const int realClockStarts = 5;

// One run of the key script, its first screen checked to be that of the script's field. At the
// frozen clock (starts null), the frozen script. At the real clock, the script of the first
// second ahead whose field takes it, the program started just after that second begins; where
// it laid out another field all the same (it read the clock in the next second: a loaded
// machine), again in the next such second, a few times at most.
bool playScript(const Options& o, const KeyScript& frozen, RealClockStarts* starts,
                const TableKind& kind, KeyScript* script, Played* played, std::string* error) {
    if (!starts) {
        *script = frozen;
        if (play(scriptLaunch(o, frozen.clock, kind), frozen.keys, played, error, frozen.field))
            return true;
        if (played->otherField)
            *error += "\nlibfaketime did not freeze the program's clock at " +
                      fakeTimeString(frozen.clock) + ": --real-clock runs it at the real one";
        return false;
    }
    std::optional<time_t> tried;
    for (int i = 0; i < realClockStarts; ++i) {
        std::optional<KeyScript> ahead = scriptAhead(time(nullptr), tried);
        if (!ahead) {
            *error = "no second of the next day has a field the key script fits";
            return false;
        }
        tried = ahead->clock;
        const std::string second = fakeTimeString(ahead->clock) + " UTC";
        std::optional<double> into = waitForSecond(ahead->clock);
        ++starts->starts;
        error->clear();
        if (into &&
            play(scriptLaunch(o, std::nullopt, kind), ahead->keys, played, error, ahead->field)) {
            starts->millisInto.push_back(*into);
            *script = *ahead;
            return true;
        }
        if (into && !played->otherField) return false;
        ++starts->slipped;
        if (into)
            fprintf(stderr,
                    "dotgold_bench: started %.1f ms into %s, the program laid out the field of "
                    "another second; ",
                    *into, second.c_str());
        else
            fprintf(stderr, "dotgold_bench: %s was over when the wait for it ended; ",
                    second.c_str());
        fprintf(stderr, "trying the next second whose field takes the key script\n");
    }
    *error = std::to_string(realClockStarts) +
             " starts at the real clock, each in a second whose field takes the key script, and "
             "none laid out that field; the last: " +
             (error->empty() ? "its second was over when the wait ended" : *error);
    return false;
}

// The frames of the key script with their bounds; the screens replayed from their bytes, on a
// terminal of that kind.
bool frameRows(const KeyScript& script, const Played& played, const TableKind& kind,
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
    std::vector<ShownScreen> screens =
        screensOfFrames(played.frames, kind.cols, kind.rows, kind.utf8);
    for (size_t i = 0; i < played.frames.size(); ++i) {
        FrameRow r;
        r.kind = i == 0 ? FrameKind::firstScreen : script.keys[i - 1].kind;
        r.key = i == 0 ? "" : script.keys[i - 1].bytes;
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

const char* const waitPattern = "posix::Terminal::waitForInput*";

// Callgrind's parts end where the host is about to wait on the terminal, in the port's one
// function that waits on it. Before the set-up's _kbhit, the question of ambiguous widths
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
bool countInstructions(const Options& o, FrameTable* table, const std::string& work,
                       std::string* error) {
    const KeyScript& script = table->script;
    std::vector<FrameRow>* rows = &table->rows;
    std::vector<long long> parts;
    size_t start;
    if (!profileParts(scriptLaunch(o, script.clock, table->kind), waitPattern, script.keys, work,
                      "frames", &parts, error) ||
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

bool measurePeaks(const Options& o, const KeyScript& frozen, long firstPeak, Figures* f,
                  std::string* error) {
    RealClockStarts* starts = f->realClock ? &*f->realClock : nullptr;
    const int repeats = o.check ? 1 : 9;
    // The whole key script; its first run was the UTF-8 table's.
    Runs whole{starts ? "dotgold, the whole key script (real clock)"
                      : "dotgold, the whole key script (clock frozen by libfaketime)",
               {(double)firstPeak}};
    while ((int)whole.values.size() < repeats) {
        KeyScript script;
        Played played;
        if (!playScript(o, frozen, starts, tableKinds[0], &script, &played, error)) return false;
        whole.values.push_back((double)played.peakKb);
    }
    f->peakMemoryKb.push_back(whole);
    if (o.check) return true;
    struct MemoryRun {
        const char* what;
        Launch launch;
        std::vector<ScriptKey> keys;
    };
    const MemoryRun fieldFree[] = {
        {"dotgold, moves, Enter and Escape (no libfaketime)", gameLaunch(std::nullopt, o.game),
         fieldFreeKeys()},
        {"trivial C++ program: one frame, one key",
         gameLaunch(std::nullopt, o.trivial),
         {{FrameKind::exit, keys::escape}}},
    };
    for (const MemoryRun& m : fieldFree) {
        Runs runs{m.what, {}};
        while ((int)runs.values.size() < repeats) {
            Played played;
            if (!play(m.launch, m.keys, &played, error)) return false;
            runs.values.push_back((double)played.peakKb);
        }
        f->peakMemoryKb.push_back(runs);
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
    std::optional<KeyScript> frozen = benchmarkScript(searchFrom, searchSpan);
    if (!frozen) return fail("key script", "no clock value gives a field the script fits");
    Figures f;
    f.when = today();
    f.cores = (int)sysconf(_SC_NPROCESSORS_ONLN);
    if (std::optional<std::string> why = whyRealClock(o)) {
        if (o.check || o.update)
            return fail("real clock", "the expected frames are those of the clock frozen at " +
                                          fakeTimeString(frozen->clock) + ", and " + *why);
        f.realClock = RealClockStarts{*why, 0, 0, {}};
    }
    RealClockStarts* starts = f.realClock ? &*f.realClock : nullptr;
    // The check and the update want only the frames: the key script once on each terminal.
    const bool framesOnly = o.check || o.update;

    std::string error;
    long firstPeak = -1;
    for (const TableKind& kind : tableKinds) {
        FrameTable table{kind, {}, {}};
        Played played;
        const std::string on = std::string(" on ") + kind.name;
        if (!playScript(o, *frozen, starts, kind, &table.script, &played, &error))
            return fail("key script run" + on, error);
        if (!frameRows(table.script, played, kind, &table.rows, &error))
            return fail("lower bound" + on, error);
        if (firstPeak < 0) firstPeak = played.peakKb;
        // At the real clock a run under callgrind is a start of its own, in a second of its
        // own: another field, another walk, not the frames of the table.
        if (!framesOnly && !starts && kind.instructions &&
            !countInstructions(o, &table, work, &error))
            return fail("callgrind run" + on, error);
        f.tables.push_back(table);
    }
    if (!framesOnly && !startInstructions(o, work, &f, &error))
        return fail("callgrind start-up", error);
    if (!measurePeaks(o, *frozen, firstPeak, &f, &error)) return fail("peak memory", error);
    if (!measureStartups(o, &f, &error)) return fail("start-up", error);
    if (!measureEscapes(o, &f, &error)) return fail("Escape", error);

    if (o.check) {
        // The check, a test, says nothing when it passes.
        std::string d = expectedDifferences(readFile(o.expected), f.tables);
        if (!d.empty())
            return fail("check of " + o.expected, "the frames there are not those measured now:\n" +
                                                      d + "Write them there anew with: " + refresh);
        return 0;
    }
    if (o.update) {
        std::ofstream out(o.expected, std::ios::binary);
        if (!(out << expectedFrames(f.tables))) return fail(o.expected, strerror(errno));
        printf("Written into %s.\n", o.expected.c_str());
        return 0;
    }
    printf(
        "%s\nCommands run, each in a pseudo-terminal of the size before it, keys typed one at a "
        "time once the program waits for the next:\n\n",
        report(f).c_str());
    for (const std::string& c : commandsRun()) printf("    %s\n", c.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, &o)) {
        fprintf(stderr,
                "usage: %s [--update | --check] [--keep] [--runs N] [--game PATH] [--trivial "
                "PATH] [--real-clock]\n",
                argv[0]);
        return 2;
    }
    // Callgrind's profiles go into a work directory of their own; the check and the update run
    // no callgrind.
    std::string work;
    if (!o.check && !o.update) {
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
