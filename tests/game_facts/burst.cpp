#include "burst.h"

#include <algorithm>

BurstOnScreen::BurstOnScreen(int cols, int rows) : cols_(cols) {
    // The prompt's newline takes the cursor to the start of the line after the prompt's last,
    // which the buffer's bottom row holds once the buffer has scrolled.
    const long printed = burstShades + (long)burstPrompt.size();
    const long cursorLine = printed / cols + 1;
    topLine_ = std::max(0L, cursorLine - rows + 1);
}

long BurstOnScreen::printedAt(Cell c) const { return (topLine_ + c.y - 1) * cols_ + c.x - 1; }

BurstOnScreen::Left BurstOnScreen::at(Cell c) const {
    const long p = printedAt(c);
    if (p < burstShades) return Left{shadeCharacter, (int)(p % burstColours)};
    if (p < burstShades + (long)burstPrompt.size())
        return Left{(unsigned char)burstPrompt[(size_t)(p - burstShades)], burstPromptColour};
    return Left{' ', -1};
}

int BurstOnScreen::shadeColour(Cell c) const {
    const Left left = at(c);
    return left.character == shadeCharacter ? left.colour : -1;
}

int BurstOnScreen::shadeRows() const { return (int)(burstShades / cols_ - topLine_); }

Cell BurstOnScreen::promptAt() const {
    return Cell{burstShades % cols_ + 1, (int)(burstShades / cols_ - topLine_ + 1)};
}
