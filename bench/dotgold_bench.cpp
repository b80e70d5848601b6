// The rendering benchmark: the built game in an 80 x 25 pseudo-terminal with its clock frozen
// and a fixed key script, counted from outside. Prints, for each kind of frame, the write()
// calls and bytes (strace), the lower bound of the bytes, their ratio and the instructions
// (callgrind); then the peak memory and the start-up against a trivial program.
//
//   dotgold_bench [--quick] [--keep] [--game PATH] [--trivial PATH] [--faketime LIB] [--runs N]
//
// --quick: one traced run, one memory run and three timed starts, no callgrind: for the test
// suite, which only checks that the harness works. --keep: the logs of the runs stay in the
// work directory. --runs: timed starts of each program (300). Exit status 1 when the harness
// breaks.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "frame_bound.h"
#include "key_script.h"
#include "replay.h"
#include "runs.h"
#include "tools.h"

namespace {

// 2026-01-01 00:00:00 UTC, and about two months of seconds after it.
const time_t searchFrom = 1767225600;
const long searchSpan = 5000000;

struct Options {
    bool quick = false;
    bool keep = false;  // the logs of the runs, in the work directory
    int runs = 300;
    Setup setup;
};

bool parseOptions(int argc, char** argv, Options* o) {
    o->setup.game = DOTGOLD_PROGRAM;
    o->setup.trivial = TRIVIAL_PROGRAM;
    o->setup.faketime = FAKETIME_LIBRARY;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--quick")
            o->quick = true;
        else if (a == "--keep")
            o->keep = true;
        else if (a == "--game" && hasValue)
            o->setup.game = argv[++i];
        else if (a == "--trivial" && hasValue)
            o->setup.trivial = argv[++i];
        else if (a == "--faketime" && hasValue)
            o->setup.faketime = argv[++i];
        else if (a == "--runs" && hasValue)
            o->runs = std::max(1, atoi(argv[++i]));
        else
            return false;
    }
    if (o->quick) o->runs = 3;
    return true;
}

std::string shownKey(const std::string& bytes) {
    if (bytes.empty()) return "";
    std::string s;
    for (char c : bytes) {
        if (c == '\x1b')
            s += "\\e";
        else if (c == '\r')
            s += "\\r";
        else
            s += c;
    }
    return "`" + s + "`";
}

std::string ratio(long bytes, long bound) {
    char text[32];
    if (bound == 0) return bytes == 0 ? "1 (both 0)" : "-";
    snprintf(text, sizeof text, "%.2f", (double)bytes / (double)bound);
    return text;
}

std::string thousands(long long n) {
    std::string digits = std::to_string(n), s;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) s += ' ';
        s += digits[i];
    }
    return s;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    size_t at = (size_t)(p * (double)(v.size() - 1) + 0.5);
    return v[std::min(at, v.size() - 1)];
}

struct Row {
    FrameKind kind;
    std::string key;
    size_t writes;
    long bytes;
    long bound;
    long long instructions;  // -1: not counted
};

void printFrames(const std::vector<Row>& rows) {
    printf(
        "| frame | key | write() calls | bytes | lower bound | bytes / bound | instructions |\n");
    printf("|---|---|---:|---:|---:|---:|---:|\n");
    for (const Row& r : rows) {
        if (r.kind == FrameKind::walk) continue;
        printf("| %s | %s | %zu | %ld | %ld | %s | %s |\n", nameOf(r.kind), r.key.c_str(), r.writes,
               r.bytes, r.bound, ratio(r.bytes, r.bound).c_str(),
               r.instructions < 0 ? "-" : thousands(r.instructions).c_str());
    }
}

// Every arrow move that collects nothing: the four first moves and the walk to the gold.
void printMoves(const std::vector<Row>& rows) {
    std::vector<double> ratios, instructions;
    long least = -1, most = 0;
    size_t oneWrite = 0, moves = 0;
    for (const Row& r : rows) {
        bool move = r.kind == FrameKind::right || r.kind == FrameKind::left ||
                    r.kind == FrameKind::up || r.kind == FrameKind::down ||
                    r.kind == FrameKind::walk;
        if (!move) continue;
        ++moves;
        if (r.writes == 1) ++oneWrite;
        ratios.push_back(r.bound > 0 ? (double)r.bytes / (double)r.bound : 0);
        if (r.instructions >= 0) instructions.push_back((double)r.instructions);
        least = least < 0 ? r.bytes : std::min(least, r.bytes);
        most = std::max(most, r.bytes);
    }
    if (moves == 0) return;
    printf(
        "\nArrow moves (%zu: the four above and the walk to the gold): %zu in one write(), "
        "%ld to %ld bytes, bytes / bound %.2f to %.2f",
        moves, oneWrite, least, most, *std::min_element(ratios.begin(), ratios.end()),
        *std::max_element(ratios.begin(), ratios.end()));
    if (!instructions.empty())
        printf("; instructions per move: median %s, least %s, most %s",
               thousands((long long)percentile(instructions, 0.5)).c_str(),
               thousands((long long)percentile(instructions, 0)).c_str(),
               thousands((long long)percentile(instructions, 1)).c_str());
    printf(".\n");
}

void printTimes(const char* name, const std::vector<double>& us) {
    printf("| %s | %zu | %.0f | %.0f | %.0f | %.0f |\n", name, us.size(), percentile(us, 0),
           percentile(us, 0.5), percentile(us, 0.9), percentile(us, 1));
}

// Each command once, with the number of times it ran.
void printCommands() {
    std::vector<std::string> lines;
    std::vector<int> counts;
    for (const std::string& c : commandLog()) {
        auto at = std::find(lines.begin(), lines.end(), c);
        if (at != lines.end()) {
            ++counts[(size_t)(at - lines.begin())];
            continue;
        }
        lines.push_back(c);
        counts.push_back(1);
    }
    printf(
        "\nCommands run, each in an 80 x 25 pseudo-terminal (TERM=xterm-256color), keys typed one "
        "at a time once the program waits for the next:\n\n");
    for (size_t i = 0; i < lines.size(); ++i)
        printf("    %s%s\n", lines[i].c_str(),
               counts[i] > 1 ? ("    # " + std::to_string(counts[i]) + " runs").c_str() : "");
}

int fail(const char* stage, const std::string& error) {
    fprintf(stderr, "dotgold_bench: %s: %s\n", stage, error.c_str());
    return 1;
}

int runBenchmark(const Options& o) {
    std::optional<KeyScript> script = benchmarkScript(searchFrom, searchSpan);
    if (!script) return fail("key script", "no clock value gives a field the script fits");
    printf("Game %s, terminal %d x %d, clock %s UTC (%lld): %s; %zu keys.\n", o.setup.game.c_str(),
           benchCols, benchRows, fakeTimeString(script->clock).c_str(), (long long)script->clock,
           describe(script->field).c_str(), script->keys.size());
    printf("Keys:");
    for (const ScriptKey& k : script->keys) printf(" %s", shownKey(k.bytes).c_str());
    printf("\n\n");
    fflush(stdout);

    std::string error;
    std::vector<TracedFrame> frames;
    if (!traceFrames(o.setup, *script, &frames, &error)) return fail("strace run", error);
    std::vector<ShownScreen> screens = screensOfFrames(frames, benchCols, benchRows);

    std::vector<long long> instructions;
    long long startup = -1;
    if (!o.quick && !countInstructions(o.setup, *script, &instructions, &startup, &error))
        return fail("callgrind run", error);

    std::vector<Row> rows;
    for (size_t i = 0; i < frames.size(); ++i) {
        Row r;
        r.kind = i == 0 ? FrameKind::firstScreen : script->keys[i - 1].kind;
        r.key = shownKey(frames[i].key);
        r.writes = frames[i].writes.size();
        r.bytes = (long)frames[i].bytes();
        ShownScreen after = screens[i + 1];
        after.handedBack = r.kind == FrameKind::exit;
        r.bound = frameLowerBound(screens[i], after);
        r.instructions = i < instructions.size() ? instructions[i] : -1;
        if (r.bound < 0 || r.bound > 1000000) return fail("lower bound", "out of range");
        // The frame itself is a way to draw it: a bound above it is a fault of the model.
        if (r.bytes < r.bound)
            return fail("lower bound", std::string(nameOf(r.kind)) + " frame " + std::to_string(i) +
                                           " drawn in fewer bytes than its bound");
        rows.push_back(r);
    }
    printFrames(rows);
    printMoves(rows);
    if (startup >= 0)
        printf(
            "Instructions from the program's start to the end of its set-up, the dynamic loader "
            "and libfaketime included: %s.\n",
            thousands(startup).c_str());

    int memoryReps = o.quick ? 1 : 5;
    printf(
        "\n| peak memory (max RSS, /usr/bin/time -v), KiB | runs | least | median | most |\n"
        "|---|---:|---:|---:|---:|\n");
    struct MemoryRun {
        const char* name;
        std::vector<std::string> program;
        std::vector<std::string> env;
        std::vector<ScriptKey> keys;
    };
    std::vector<ScriptKey> escapeOnly = {{FrameKind::exit, "\x1b"}};
    std::vector<std::string> noClock;
    MemoryRun memoryRuns[] = {
        {"dotgold, the whole key script (clock frozen by libfaketime)",
         {o.setup.game},
         frozenClock(o.setup, script->clock),
         script->keys},
        {"dotgold, moves, Enter and Escape (no libfaketime)",
         {o.setup.game},
         noClock,
         fieldFreeKeys()},
        {"trivial C++ program: one frame, one key", {o.setup.trivial}, noClock, escapeOnly},
    };
    for (const MemoryRun& m : memoryRuns) {
        std::vector<double> kib;
        for (int i = 0; i < memoryReps; ++i) {
            long k = 0;
            if (!peakMemory(o.setup, m.program, m.env, m.keys, &k, &error))
                return fail(m.name, error);
            kib.push_back((double)k);
        }
        printf("| %s | %d | %.0f | %.0f | %.0f |\n", m.name, memoryReps, percentile(kib, 0),
               percentile(kib, 0.5), percentile(kib, 1));
        if (o.quick) break;
    }

    std::vector<double> game, trivial;
    for (int i = 0; i < o.runs; ++i) {
        if (!startupTimes({o.setup.game}, noClock, 1, &game, &error))
            return fail("start-up", error);
        if (!startupTimes({o.setup.trivial}, noClock, 1, &trivial, &error))
            return fail("start-up of the trivial program", error);
    }
    printf(
        "\n| start-up to the first frame (fork to first byte at the terminal), microseconds "
        "| runs | least | median | 90th percentile | most |\n|---|---:|---:|---:|---:|---:|\n");
    printTimes("dotgold", game);
    printTimes("trivial C++ program", trivial);
    printf("\nDifference: least %.0f, median %.0f microseconds.\n",
           percentile(game, 0) - percentile(trivial, 0),
           percentile(game, 0.5) - percentile(trivial, 0.5));
    if (!o.quick) {
        long long gameStart = 0, trivialStart = 0;
        if (!startupInstructions(o.setup, &gameStart, &trivialStart, &error))
            return fail("callgrind start-up", error);
        printf(
            "Instructions from the start to the wait for the first key, the first frame written "
            "(callgrind, no libfaketime): dotgold %s, trivial C++ program %s.\n",
            thousands(gameStart).c_str(), thousands(trivialStart).c_str());
    }
    printCommands();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parseOptions(argc, argv, &o)) {
        fprintf(stderr,
                "usage: %s [--quick] [--keep] [--game PATH] [--trivial PATH] [--faketime LIB] "
                "[--runs N]\n",
                argv[0]);
        return 2;
    }
    o.setup.work = makeWorkDirectory();
    if (o.setup.work.empty()) return fail("work directory", strerror(errno));
    int status = runBenchmark(o);
    if (status == 0 && !o.keep)
        removeWorkDirectory(o.setup.work);
    else
        fprintf(stderr, "dotgold_bench: logs in %s\n", o.setup.work.c_str());
    return status;
}
