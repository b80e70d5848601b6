// What the terminal shows after each frame: the frames' bytes fed one after another into a
// real terminal emulator (libvterm) of the run's size, read back cell by cell.
#ifndef DOTGOLD_BENCH_REPLAY_H
#define DOTGOLD_BENCH_REPLAY_H

#include <vector>

#include "frame_bound.h"
#include "measure.h"

// The screen before the first frame, then after each frame: frames.size() + 1 screens.
std::vector<ShownScreen> screensOfFrames(const std::vector<Frame>& frames, int cols, int rows);

#endif
