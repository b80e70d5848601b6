// The figures of each frame that only a change of the game or of the harness can change (its
// write() calls, its bytes, its lower bound), as bench_smoke expects them: expected_frames.tsv
// beside this file, which dotgold_bench --update writes.
#ifndef DOTGOLD_BENCH_EXPECTED_FRAMES_H
#define DOTGOLD_BENCH_EXPECTED_FRAMES_H

#include <string>
#include <vector>

#include "report.h"

// The file's text for the frames measured: a comment, a header, then one frame a line,
// tab-separated.
std::string expectedFrames(const std::vector<FrameTable>& tables);

// Where the file and the frames measured now differ, a line each: "" when they agree.
std::string expectedDifferences(const std::string& file, const std::vector<FrameTable>& tables);

#endif
