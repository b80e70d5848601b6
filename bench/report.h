// The benchmark's figures, and the Markdown they are printed in.
#ifndef DOTGOLD_BENCH_REPORT_H
#define DOTGOLD_BENCH_REPORT_H

#include <optional>
#include <string>
#include <vector>

#include "key_script.h"

// One frame of the key script.
struct FrameRow {
    FrameKind kind;
    std::string key;            // the bytes the terminal sent
    unsigned long long writes;  // write() calls
    long bytes;
    long bound;              // the fewest bytes any renderer could send (frame_bound.h)
    long long instructions;  // -1: not counted
};

// A terminal the key script is played on: its size, whether it takes UTF-8 (else the game
// runs in a C locale, on an 8-bit terminal), and whether callgrind counts each frame's
// instructions there.
struct TableKind {
    const char* name;  // as expected_frames.tsv names it
    const char* heading;
    int cols;
    int rows;
    bool utf8;
    bool instructions;
};

// The key script's frames on one kind of terminal.
struct FrameTable {
    TableKind kind;
    KeyScript script;
    std::vector<FrameRow> rows;
};

// A figure taken several times.
struct Runs {
    std::string what;
    std::vector<double> values;
};

// How the runs of the key script started where the program's clock cannot be frozen: at the
// real clock, each in a second whose field takes the script (real_clock.h).
struct RealClockStarts {
    std::string why;  // why the clock is not frozen
    int starts = 0;   // the program's starts
    int slipped = 0;  // those that met another field than their second's, and were made again
    std::vector<double> millisInto;  // how far into its second each start that counted was made
};

struct Figures {
    std::string when;  // the date of the run
    int cores = 0;
    std::optional<RealClockStarts> realClock;  // none: the clock frozen by libfaketime
    std::vector<FrameTable> tables;
    std::vector<Runs>
        peakMemoryKb;  // the game's without libfaketime second, the trivial one's last
    std::vector<Runs> startupMicros;
    std::vector<Runs> escapeMillis;        // a lone Escape to the end of the game
    long long gameStartInstructions = -1;  // to its first wait for a key, the first frame written
    long long trivialStartInstructions = -1;
};

// The figures in Markdown.
std::string report(const Figures& f);

// The key's bytes as a person reads them: ESC as \e, CR as \r.
std::string keyText(const std::string& bytes);

#endif
