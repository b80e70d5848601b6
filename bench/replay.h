// What the terminal shows after each frame: the frames' bytes fed one after another into a
// real terminal emulator (libvterm) of the run's size, read back cell by cell, with the state a
// frame after it starts from (the colours drawn in, the character set).
#ifndef DOTGOLD_BENCH_REPLAY_H
#define DOTGOLD_BENCH_REPLAY_H

#include <vector>

#include "frame_bound.h"
#include "measure.h"

// The screen before the first frame (a terminal of which nothing is known), then after each
// frame: frames.size() + 1 screens. utf8: the terminal takes UTF-8; otherwise it is an 8-bit
// one.
std::vector<ShownScreen> screensOfFrames(const std::vector<Frame>& frames, int cols, int rows,
                                         bool utf8);

#endif
