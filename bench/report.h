// The benchmark's figures, and the Markdown they are written in: on the standard output, and in
// bench/README.md between two marker lines, where bench_smoke checks the ones that must not
// change by themselves.
#ifndef DOTGOLD_BENCH_REPORT_H
#define DOTGOLD_BENCH_REPORT_H

#include <optional>
#include <string>
#include <vector>

#include "key_script.h"

// One frame of the key script.
struct FrameRow {
    FrameKind kind;
    std::string key;            // as the table shows it: `\e[C`
    unsigned long long writes;  // write() calls
    long bytes;
    long bound;              // the fewest bytes any renderer could send (frame_bound.h)
    long long instructions;  // -1: not counted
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
    KeyScript script;                          // of the frames on a terminal that takes UTF-8
    KeyScript scriptEightBit;                  // and in a C locale: the same at a frozen clock
    std::vector<FrameRow> frames;              // on a terminal that takes UTF-8
    std::vector<FrameRow> framesEightBit;      // the script in a C locale, on an 8-bit terminal
    std::vector<Runs> peakMemoryKb;
    std::vector<Runs> startupMicros;
    std::vector<Runs> escapeMillis;        // a lone Escape to the end of the game
    long long gameStartInstructions = -1;  // to its first wait for a key, the first frame written
    long long trivialStartInstructions = -1;
};

// The figures in Markdown, as README.md holds them between its markers.
std::string report(const Figures& f);

// The key's bytes as the table shows them.
std::string shownKey(const std::string& bytes);

// The marker lines of the section in README.md that report() fills.
extern const char* const figuresBegin;
extern const char* const figuresEnd;

// README.md with the text between its markers replaced by section. False, with *error telling
// why, when it has no markers.
bool withFigures(const std::string& readme, const std::string& section, std::string* updated,
                 std::string* error);

// The headings over the two frame tables.
extern const char* const utf8Heading;
extern const char* const eightBitHeading;

// Where the frame table under `heading` in README.md (between its markers) and the frames
// measured now differ in a figure that only a change of the game or the harness can change: the
// write() calls, the bytes and the bound of each frame. "" when they agree.
std::string frameDifferences(const std::string& readme, const std::string& heading,
                             const std::vector<FrameRow>& measured);

#endif
