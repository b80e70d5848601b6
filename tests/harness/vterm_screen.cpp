/*
 * Wraps a libvterm terminal and its screen layer so tests can feed it the program's bytes and read
 * cells, colours and the cursor back, with colours mapped to console numbers. The constructor
 * registers two callbacks: settermprop keeps cursorVisible_ current, and the output callback
 * collects the terminal's answers (such as cursor reports) in answers_ until takeAnswers() empties
 * it. Those answers arise while feed() is running, so they reflect the screen at the moment the
 * question was read. When reportAmbiguousWide is set, each cursor report is rewritten by
 * reportedWide() before it is stored.
 */
#include "vterm_screen.h"

#include <vterm.h>

#include "control_sequence.h"
#include "east_asian_width.h"

namespace {

// A colour the program never sends: one of the 256-colour palette's upper part, or RGB.
const int foreignColour = -2;

// The default checks come first: a default colour is reported as terminalDefault even when it is
// indexed. Only palette entries 0 to 15 map to console colours.
int colourOf(const VTermColor& c) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c))
        return VtermScreen::terminalDefault;
    if (VTERM_COLOR_IS_INDEXED(&c))
        return c.indexed.idx < 16 ? consoleColourOfAnsi(c.indexed.idx) : foreignColour;
    return foreignColour;
}

VTermScreenCell cellAt(VTermScreen* screen, int x, int y) {
    VTermScreenCell cell;
    VTermPos pos;
    pos.row = y;
    pos.col = x;
    vterm_screen_get_cell(screen, pos, &cell);
    return cell;
}

}  // namespace

namespace {

// One glyph for each byte from 0x60 to 0x7E, 31 in all, indexed by byte minus 0x60.
const uint32_t decGraphics[31] = {0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1,
                                  0x2424, 0x240B, 0x2518, 0x2510, 0x250C, 0x2514, 0x253C, 0x23BA,
                                  0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C, 0x2524, 0x2534, 0x252C,
                                  0x2502, 0x2A7D, 0x2A7E, 0x03C0, 0x2260, 0x00A3, 0x00B7};

}  // namespace

uint32_t decGraphicsGlyph(char byte) {
    unsigned char b = (unsigned char)byte;
    return b >= 0x60 && b <= 0x7E ? decGraphics[b - 0x60] : 0;
}

int decGraphicsByte(uint32_t glyph) {
    // A linear search; a glyph that appears in no entry gives -1.
    for (int i = 0; i < 31; ++i)
        if (decGraphics[i] == glyph) return 0x60 + i;
    return -1;
}

// Encodes 1 to 4 bytes according to the range, with no check for surrogates or values above
// 0x10FFFF; for example, 0x263A becomes E2 98 BA.
std::string utf8(uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += (char)cp;
    } else if (cp < 0x800) {
        s += (char)(0xC0 | (cp >> 6));
        s += (char)(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += (char)(0xE0 | (cp >> 12));
        s += (char)(0x80 | ((cp >> 6) & 0x3F));
        s += (char)(0x80 | (cp & 0x3F));
    } else {
        s += (char)(0xF0 | (cp >> 18));
        s += (char)(0x80 | ((cp >> 12) & 0x3F));
        s += (char)(0x80 | ((cp >> 6) & 0x3F));
        s += (char)(0x80 | (cp & 0x3F));
    }
    return s;
}

VtermScreen::VtermScreen(int cols, int rows, bool utf8) : cols_(cols), rows_(rows) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, utf8 ? 1 : 0);
    screen_ = vterm_obtain_screen(vt_);
    // The table is static and shared by every instance; each screen's own object reaches the
    // callback through the user pointer. The lambda captures nothing, so it converts to a plain
    // function pointer.
    static VTermScreenCallbacks callbacks = {};
    callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* user) {
        return onTermProp((int)prop, value, user);
    };
    vterm_screen_set_callbacks(screen_, &callbacks, this);
    vterm_output_set_callback(vt_, onOutput, this);
    vterm_screen_reset(screen_, 1);
}

VtermScreen::~VtermScreen() { vterm_free(vt_); }

int VtermScreen::onTermProp(int prop, void* value, void* user) {
    if (prop == VTERM_PROP_CURSORVISIBLE)
        static_cast<VtermScreen*>(user)->cursorVisible_ = static_cast<VTermValue*>(value)->boolean;
    return 1;
}

// Called as the question is read: the screen is as it stands when the terminal answers.
void VtermScreen::onOutput(const char* bytes, size_t count, void* user) {
    VtermScreen& self = *static_cast<VtermScreen*>(user);
    std::string answer(bytes, count);
    // Answers accumulate in answers_ until takeAnswers() swaps them out.
    self.answers_ += self.reportAmbiguousWide_ ? self.reportedWide(answer) : answer;
}

std::string VtermScreen::reportedWide(const std::string& report) const {
    ControlSequence cpr;
    size_t at = 0;
    // Anything other than a plain two-parameter report ending in R is passed through unchanged.
    if (!readControlSequence(report, at, &cpr) || cpr.final != 'R' || cpr.privateMarker ||
        cpr.parameters.size() != 2)
        return report;
    const int row = cpr.parameters[0], column = cpr.parameters[1];
    int wide = 0;
    // The report is 1-based, so the cells left of the cursor are columns 0 to column-2 on row
    // row-1. For example, with ESC[3;5R, if one of those four cells counts 1, the report becomes
    // ESC[3;6R.
    for (int x = 0; x < column - 1 && x < cols_; ++x)
        wide += ambiguousEastAsianWidth(codePoint(x, row - 1));
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(column + wide) + "R";
}

std::string VtermScreen::takeAnswers() {
    std::string answers;
    answers.swap(answers_);
    return answers;
}

void VtermScreen::feed(const char* bytes, size_t count) { vterm_input_write(vt_, bytes, count); }

void VtermScreen::resize(int cols, int rows) {
    cols_ = cols;
    rows_ = rows;
    // libvterm takes the rows before the columns.
    vterm_set_size(vt_, rows, cols);
}

uint32_t VtermScreen::codePoint(int x, int y) const {
    VTermScreenCell cell = cellAt(screen_, x, y);
    // Only the cell's first character is read, so combining characters are dropped.
    return cell.chars[0] == 0 ? ' ' : cell.chars[0];
}

int VtermScreen::foreground(int x, int y) const { return colourOf(cellAt(screen_, x, y).fg); }

int VtermScreen::background(int x, int y) const { return colourOf(cellAt(screen_, x, y).bg); }

bool VtermScreen::bold(int x, int y) const { return cellAt(screen_, x, y).attrs.bold != 0; }

std::string VtermScreen::text(int x, int y, int count) const {
    bool wholeRow = count < 0;
    if (wholeRow) count = cols_ - x;
    std::string s;
    size_t kept = 0;
    // The count is clipped at the right edge of the screen.
    for (int i = 0; i < count && x + i < cols_; ++i) {
        uint32_t cp = codePoint(x + i, y);
        s += utf8(cp);
        if (cp != ' ') kept = s.size();
    }
    // kept marks the end of the last non-space character, so an all-blank row gives "".
    if (wholeRow) s.resize(kept);
    return s;
}

std::string VtermScreen::dump() const {
    std::string s;
    for (int y = 0; y < rows_; ++y) s += text(0, y) + "\n";
    return s;
}

int VtermScreen::penForeground() const {
    VTermValue value;
    // This reads the terminal state's current pen, not any cell on the screen.
    vterm_state_get_penattr(vterm_obtain_state(vt_), VTERM_ATTR_FOREGROUND, &value);
    return colourOf(value.color);
}

int VtermScreen::penBackground() const {
    VTermValue value;
    vterm_state_get_penattr(vterm_obtain_state(vt_), VTERM_ATTR_BACKGROUND, &value);
    return colourOf(value.color);
}

int VtermScreen::cursorX() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col;
}

int VtermScreen::cursorY() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row;
}
