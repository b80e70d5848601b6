/*
 * Turns the benchmark's Figures into Markdown. The text opens with the machine and, at the real
 * clock, with how the starts met their seconds. Each frame table follows, with the second and keys
 * where they change and a summary of the arrow moves. Then come the tables of peak memory,
 * start-up time and Escape time, each giving the least, median, optional 90th percentile and most
 * from percentile(). Where the rows are laid out as expected, the differences between the game and
 * the trivial program come last.
 */
#include "report.h"

#include <stdio.h>

#include <algorithm>
#include <sstream>

#include "frozen_clock.h"

namespace {

const char* const frameTableHeader =
    "| frame | key | write() calls | bytes | lower bound | bytes / bound | instructions |";

// Groups the digits in threes from the right with spaces: 1234567 gives "1 234 567".
std::string thousands(long long n) {
    std::string digits = std::to_string(n), s;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) s += ' ';
        s += digits[i];
    }
    return s;
}

std::string fixed(double value, int decimals) {
    char text[32];
    snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A key as a table shows it: in code, ESC as \e; nothing for no key.
std::string shownKey(const std::string& bytes) {
    return bytes.empty() ? "" : "`" + keyText(bytes) + "`";
}

std::string ratio(long bytes, long bound) {
    // A bound of 0 gives no quotient: both 0 reads as an exact match, and bytes over a bound of 0
    // read as "-". Otherwise, 900 bytes against 400 gives "2.25".
    if (bound == 0) return bytes == 0 ? "1 (both 0)" : "-";
    return fixed((double)bytes / (double)bound, 2);
}

// Nearest rank on a sorted copy, at index p*(n-1) rounded half up. With 5 values, 0.5 picks the
// third (2.5 truncated to 2) and 0.9 the fifth (4.1 to 4). 0 and 1 give the least and most.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    size_t at = (size_t)(p * (double)(v.size() - 1) + 0.5);
    return v[std::min(at, v.size() - 1)];
}

void frameTable(std::ostringstream& out, const std::vector<FrameRow>& rows) {
    out << frameTableHeader << "\n|---|---|---:|---:|---:|---:|---:|\n";
    for (const FrameRow& r : rows) {
        // Walk frames are left out here; moves() sums them up with the other arrow moves.
        if (r.kind == FrameKind::walk) continue;
        out << "| " << nameOf(r.kind) << " | " << shownKey(r.key) << " | " << r.writes << " | "
            << r.bytes << " | " << r.bound << " | " << ratio(r.bytes, r.bound) << " | "
            << (r.instructions < 0 ? "-" : thousands(r.instructions)) << " |\n";
    }
}

// Every arrow move that collects nothing: the four first moves and the walk to the gold.
void moves(std::ostringstream& out, const std::vector<FrameRow>& rows) {
    std::vector<double> ratios, instructions, bytes;
    size_t oneWrite = 0;
    for (const FrameRow& r : rows) {
        if (!isMove(r.kind)) continue;
        oneWrite += r.writes == 1;
        // A move with a bound of 0 counts as ratio 0. Moves without counted instructions are left
        // out of that figure, so its range may cover fewer moves than the bytes do.
        ratios.push_back(r.bound > 0 ? (double)r.bytes / (double)r.bound : 0);
        bytes.push_back((double)r.bytes);
        if (r.instructions >= 0) instructions.push_back((double)r.instructions);
    }
    if (bytes.empty()) return;
    out << "\nArrow moves (" << bytes.size()
        << ": the four above and the walk to the gold): " << oneWrite << " in one write(), "
        << percentile(bytes, 0) << " to " << percentile(bytes, 1) << " bytes, bytes / bound "
        << fixed(percentile(ratios, 0), 2) << " to " << fixed(percentile(ratios, 1), 2);
    if (!instructions.empty())
        out << "; instructions per move: median "
            << thousands((long long)percentile(instructions, 0.5)) << ", least "
            << thousands((long long)percentile(instructions, 0)) << ", most "
            << thousands((long long)percentile(instructions, 1));
    out << ".\n";
}

void runsTable(std::ostringstream& out, const std::string& heading, const std::vector<Runs>& runs,
               bool ninetieth) {
    if (runs.empty()) return;
    // The ---: cells right-align the numeric columns. The 90th percentile column is either in both
    // the header and the separator or in neither.
    out << "\n| " << heading << " | runs | least | median | "
        << (ninetieth ? "90th percentile | " : "") << "most |\n|---|---:|---:|---:|"
        << (ninetieth ? "---:|" : "") << "---:|\n";
    for (const Runs& r : runs) {
        out << "| " << r.what << " | " << r.values.size() << " | "
            << fixed(percentile(r.values, 0), 0) << " | " << fixed(percentile(r.values, 0.5), 0)
            << " | ";
        if (ninetieth) out << fixed(percentile(r.values, 0.9), 0) << " | ";
        out << fixed(percentile(r.values, 1), 0) << " |\n";
    }
}

// The second whose field the frames are of, the field and the keys.
void scriptLine(std::ostringstream& out, const KeyScript& script) {
    out << fakeTimeString(script.clock) << " UTC:\n" << describe(script.field) << ". Keys:";
    for (const ScriptKey& k : script.keys) out << " " << shownKey(k.bytes);
    out << "\n";
}

// How the runs of the key script met their fields at the real clock.
void realClockLines(std::ostringstream& out, const RealClockStarts& r) {
    out << "At the real clock: " << r.why
        << ". Each run of the key script was started in the first second ahead whose field takes "
           "the script, just after it began (";
    if (!r.millisInto.empty())
        out << fixed(percentile(r.millisInto, 0), 1) << " to "
            << fixed(percentile(r.millisInto, 1), 1) << " ms into it, once time() showed it";
    out << "), its first screen checked to be that field's; " << r.slipped << " of " << r.starts
        << " starts met another field (or missed their second) and were made again in the next "
           "such second. The instructions of the frames are not counted: a run under callgrind "
           "would "
           "be a start of its own, in another second, its field and walk another than the "
           "tables'. ";
}

}  // namespace

// Other bytes pass unchanged: the up arrow "\x1b[A" shows as \e[A.
std::string keyText(const std::string& bytes) {
    std::string s;
    for (char c : bytes) s += c == '\x1b' ? "\\e" : c == '\r' ? "\\r" : std::string(1, c);
    return s;
}

std::string report(const Figures& f) {
    std::ostringstream out;
    out << "Measured " << f.when << " on a machine of " << f.cores
        << " cores (other work may run beside it: the wall-clock\nstart-up times are noisy, the "
           "instruction counts "
           "are not). ";
    if (f.realClock) realClockLines(out, *f.realClock);
    for (size_t i = 0; i < f.tables.size(); ++i) {
        const FrameTable& t = f.tables[i];
        // The second and keys are printed only when a table's clock differs from the previous
        // table's, so tables played at the same second share one line.
        if (i == 0 || t.script.clock != f.tables[i - 1].script.clock) {
            out << (i == 0 ? (f.realClock ? "The first table's second " : "The clock ")
                           : "\nThe next table's second ");
            scriptLine(out, t.script);
        }
        out << "\n" << t.kind.heading << "\n\n";
        frameTable(out, t.rows);
        moves(out, t.rows);
    }
    runsTable(out, "peak memory (the program's VmHWM at its last wait for a key), KiB",
              f.peakMemoryKb, false);
    // The game without libfaketime against the trivial program: the rows of the same runs; at
    // the real clock the whole key script's too.
    if (f.peakMemoryKb.size() == 3) {
        auto over = [&](size_t row) {
            return fixed(percentile(f.peakMemoryKb[row].values, 0.5) -
                             percentile(f.peakMemoryKb[2].values, 0.5),
                         0);
        };
        out << "\nDifference of the medians, dotgold without libfaketime over the trivial C++ "
               "program: "
            << over(1) << " KiB";
        if (f.realClock) out << "; the whole key script over it: " << over(0) << " KiB";
        out << ".\n";
    }
    runsTable(out, "start-up to the first frame (fork to first byte at the terminal), microseconds",
              f.startupMicros, true);
    // Row 0 is the game and row 1 the trivial program. The differences of their least and median
    // values need both rows filled.
    if (f.startupMicros.size() == 2 && !f.startupMicros[0].values.empty() &&
        !f.startupMicros[1].values.empty()) {
        const std::vector<double>& game = f.startupMicros[0].values;
        const std::vector<double>& trivial = f.startupMicros[1].values;
        out << "\nDifference: least " << fixed(percentile(game, 0) - percentile(trivial, 0), 0)
            << ", median " << fixed(percentile(game, 0.5) - percentile(trivial, 0.5), 0)
            << " microseconds.";
    }
    // -1 means callgrind did not count the start, and the sentence is then left out.
    if (f.gameStartInstructions >= 0)
        out << " Instructions from the start to the wait for the first key, the first frame "
               "written (callgrind, no "
               "libfaketime): dotgold "
            << thousands(f.gameStartInstructions) << ", the trivial C++ program "
            << thousands(f.trivialStartInstructions) << ".";
    out << "\n";
    runsTable(out, "a lone Escape to the end of the game, milliseconds", f.escapeMillis, true);
    return out.str();
}
