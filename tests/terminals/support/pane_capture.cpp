/*
 * Turns a tmux capture with escape codes into rows of cells. A pen holding the current colours and
 * boldness carries across characters and rows. Each SGR sequence changes the pen, each character
 * copies the pen into a new cell, and each newline pads or cuts the row to `cols`. Every SGR
 * parameter is also kept, in order.
 */
#include "pane_capture.h"

#include "control_sequence.h"

std::string PaneCapture::text(int y) const {
    std::string t;
    for (const PaneCell& c : rows[(size_t)y]) t += c.glyph;
    // On an all-blank row find_last_not_of gives npos, and adding 1 wraps to 0, so the text is "".
    return t.substr(0, t.find_last_not_of(' ') + 1);
}

namespace {

// Applies one SGR sequence's parameters, from `at` on, to the pen.
void applySgr(const std::vector<int>& p, PaneCell* pen) {
    // Parameters are applied left to right, so in 31;32 the later one wins.
    for (size_t i = 0; i < p.size(); ++i) {
        int code = p[i];
        if (code == 0) {
            *pen = PaneCell();
        } else if (code == 1) {
            pen->bold = true;
        } else if (code == 22) {
            pen->bold = false;
        } else if (code >= 30 && code <= 37) {
            // For example, 31 is ANSI 1 (red), which the console numbers as 4.
            pen->fg = consoleColourOfAnsi(code - 30);
        } else if (code >= 90 && code <= 97) {
            pen->fg = consoleColourOfAnsi(code - 90 + 8);
        } else if (code == 39) {
            pen->fg = PaneCell::terminalDefault;
        } else if (code >= 40 && code <= 47) {
            pen->bg = consoleColourOfAnsi(code - 40);
        } else if (code >= 100 && code <= 107) {
            pen->bg = consoleColourOfAnsi(code - 100 + 8);
        } else if (code == 49) {
            pen->bg = PaneCell::terminalDefault;
        } else if ((code == 38 || code == 48) && i + 2 < p.size() && p[i + 1] == 5) {
            // A colour of the 256: the first sixteen are the same as the codes above; any other is
            // none of the console's (100 stands for it).
            int c = consoleColourOfAnsi(p[i + 2]);
            (code == 38 ? pen->fg : pen->bg) = c >= 0 ? c : 100;
            i += 2;
        } else if ((code == 38 || code == 48) && i + 4 < p.size() && p[i + 1] == 2) {
            (code == 38 ? pen->fg : pen->bg) = 100;
            i += 4;
        }
    }
}

}  // namespace

PaneCapture readPaneCapture(const std::string& capture, int cols) {
    PaneCapture out;
    out.cols = cols;
    PaneCell pen;
    std::vector<PaneCell> row;
    for (size_t i = 0; i < capture.size();) {
        unsigned char c = (unsigned char)capture[i];
        // Only CSI sequences are read. A lone ESC becomes a cell of its own.
        if (c == '\x1b' && i + 1 < capture.size() && capture[i + 1] == '[') {
            ControlSequence sequence;
            // A sequence cut off at the end stops the read. The row built so far is still kept
            // below.
            if (!readControlSequence(capture, i, &sequence)) break;  // cut off at the end
            // Other sequences, such as cursor moves, take no cell and add no codes.
            if (sequence.final == 'm' && !sequence.privateMarker) {
                applySgr(sequence.parameters, &pen);
                out.codes.insert(out.codes.end(), sequence.parameters.begin(),
                                 sequence.parameters.end());
            }
            i = sequence.end;
        } else if (c == '\n') {
            // Short rows are padded with default blank cells; longer ones are cut to `cols`.
            row.resize((size_t)cols, PaneCell());
            out.rows.push_back(row);
            row.clear();
            ++i;
        } else {
            // One cell: a character with its continuation bytes.
            size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            PaneCell cell = pen;
            cell.glyph = capture.substr(i, len);
            row.push_back(cell);
            i += len;
        }
    }
    // A last row with no newline after it is kept too.
    if (!row.empty()) {
        row.resize((size_t)cols, PaneCell());
        out.rows.push_back(row);
    }
    return out;
}
