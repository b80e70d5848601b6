// The SGR before a glyph: whatever the pen and the colours asked for, its bytes are what the
// cost model counts, which the renderer weighs one way of drawing against another with.
#include "renderer/colour_change.h"

#include <gtest/gtest.h>

#include <string>

using console_host::anyForeground;
using console_host::appendColourChange;
using console_host::ColourChange;
using console_host::colourChange;
using console_host::colourChangeCost;
using console_host::Pen;

namespace {

TEST(ColourChange, CostsWhatItsBytesAreLong) {
    const int penColours[] = {-1, 0, 5, 12};  // not known yet, and some the colours asked for are
    for (int eightColours = 0; eightColours < 2; ++eightColours)
        for (int known = 0; known < 2; ++known)
            for (int bold = 0; bold < 2; ++bold)
                for (int penFg : penColours)
                    for (int penBg : penColours)
                        for (int fg = anyForeground; fg < 16; ++fg)
                            for (int bg = 0; bg < 16; ++bg) {
                                Pen pen;
                                pen.attributesKnown = known;
                                pen.bold = bold;
                                pen.fg = penFg;
                                pen.bg = penBg;
                                ColourChange c = colourChange(pen, fg, bg, eightColours);
                                std::string bytes;
                                appendColourChange(bytes, c, eightColours);
                                ASSERT_EQ(colourChangeCost(c), (int)bytes.size())
                                    << bytes.substr(1);
                            }
}

}  // namespace
