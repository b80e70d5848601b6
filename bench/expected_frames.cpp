/*
 * Writes the measured frame tables as the expected-frames text and compares a stored text with new
 * measurements. frameLines gives each row as tab-separated fields, table by table; expectedFrames
 * puts the comment and header before them, and linesOf drops those again from a file read back, so
 * expectedDifferences compares the two lists line by line.
 */
#include "expected_frames.h"

#include <sstream>

namespace {

const char* const comment =
    "# The frames of dotgold_bench's key script as bench_smoke expects them (bench/README.md):\n"
    "# write() calls, bytes and their lower bound, a frame a line. Written by dotgold_bench "
    "--update.\n";
const char* const header = "table\tframe\tkey\twrite() calls\tbytes\tlower bound";

std::vector<std::string> frameLines(const std::vector<FrameTable>& tables) {
    std::vector<std::string> lines;
    for (const FrameTable& t : tables)
        for (const FrameRow& r : t.rows)
            lines.push_back(std::string(t.kind.name) + "\t" + nameOf(r.kind) + "\t" +
                            keyText(r.key) + "\t" + std::to_string(r.writes) + "\t" +
                            std::to_string(r.bytes) + "\t" + std::to_string(r.bound));
    return lines;
}

// The file's frame lines: neither a comment nor the header.
std::vector<std::string> linesOf(const std::string& file) {
    std::vector<std::string> lines;
    std::istringstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#' && line != header) lines.push_back(line);
    return lines;
}

}  // namespace

std::string expectedFrames(const std::vector<FrameTable>& tables) {
    std::string text = std::string(comment) + header + "\n";
    for (const std::string& line : frameLines(tables)) text += line + "\n";
    return text;
}

std::string expectedDifferences(const std::string& file, const std::vector<FrameTable>& tables) {
    const std::vector<std::string> want = linesOf(file), now = frameLines(tables);
    std::ostringstream d;
    // Runs to the longer list, showing "(no such frame)" on the shorter side; since lines are
    // paired by position, one added or dropped frame may mismatch every later line.
    for (size_t i = 0; i < want.size() || i < now.size(); ++i) {
        const std::string& w = i < want.size() ? want[i] : "(no such frame)";
        const std::string& n = i < now.size() ? now[i] : "(no such frame)";
        if (w != n) d << "expected: " << w << "\nmeasured: " << n << "\n";
    }
    return d.str();
}
