#include "renderer/cp437.h"

namespace console_host {

namespace {

constexpr uint16_t glyphs[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 0x00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 0x10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 0x20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 0x30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 0x40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 0x50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 0x60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 0x70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 0x80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 0x90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 0xA0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 0xB0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 0xC0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 0xD0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 0xE0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 0xF0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Each character's nearest in ASCII (A) or DEC Special Graphics (D).
enum Set : uint8_t { A, D };
struct Fallback {
    char byte;
    Set set;
};
constexpr Fallback fallbacks[256] = {
    {' ', A}, {'@', A}, {'@', A}, {'v', A}, {'`', D},  {'&', A}, {'^', A}, {'~', D},   // 0x00
    {'#', A}, {'o', A}, {'#', A}, {'o', A}, {'+', A},  {'d', A}, {'d', A}, {'*', A},   // 0x08
    {'>', A}, {'<', A}, {'|', A}, {'!', A}, {'P', A},  {'S', A}, {'_', A}, {'|', A},   // 0x10
    {'^', A}, {'v', A}, {'>', A}, {'<', A}, {'L', A},  {'-', A}, {'^', A}, {'v', A},   // 0x18
    {' ', A}, {'!', A}, {'"', A}, {'#', A}, {'$', A},  {'%', A}, {'&', A}, {'\'', A},  // 0x20
    {'(', A}, {')', A}, {'*', A}, {'+', A}, {',', A},  {'-', A}, {'.', A}, {'/', A},   // 0x28
    {'0', A}, {'1', A}, {'2', A}, {'3', A}, {'4', A},  {'5', A}, {'6', A}, {'7', A},   // 0x30
    {'8', A}, {'9', A}, {':', A}, {';', A}, {'<', A},  {'=', A}, {'>', A}, {'?', A},   // 0x38
    {'@', A}, {'A', A}, {'B', A}, {'C', A}, {'D', A},  {'E', A}, {'F', A}, {'G', A},   // 0x40
    {'H', A}, {'I', A}, {'J', A}, {'K', A}, {'L', A},  {'M', A}, {'N', A}, {'O', A},   // 0x48
    {'P', A}, {'Q', A}, {'R', A}, {'S', A}, {'T', A},  {'U', A}, {'V', A}, {'W', A},   // 0x50
    {'X', A}, {'Y', A}, {'Z', A}, {'[', A}, {'\\', A}, {']', A}, {'^', A}, {'_', A},   // 0x58
    {'`', A}, {'a', A}, {'b', A}, {'c', A}, {'d', A},  {'e', A}, {'f', A}, {'g', A},   // 0x60
    {'h', A}, {'i', A}, {'j', A}, {'k', A}, {'l', A},  {'m', A}, {'n', A}, {'o', A},   // 0x68
    {'p', A}, {'q', A}, {'r', A}, {'s', A}, {'t', A},  {'u', A}, {'v', A}, {'w', A},   // 0x70
    {'x', A}, {'y', A}, {'z', A}, {'{', A}, {'|', A},  {'}', A}, {'~', A}, {'^', A},   // 0x78
    {'C', A}, {'u', A}, {'e', A}, {'a', A}, {'a', A},  {'a', A}, {'a', A}, {'c', A},   // 0x80
    {'e', A}, {'e', A}, {'e', A}, {'i', A}, {'i', A},  {'i', A}, {'A', A}, {'A', A},   // 0x88
    {'E', A}, {'a', A}, {'A', A}, {'o', A}, {'o', A},  {'o', A}, {'u', A}, {'u', A},   // 0x90
    {'y', A}, {'O', A}, {'U', A}, {'c', A}, {'}', D},  {'Y', A}, {'P', A}, {'f', A},   // 0x98
    {'a', A}, {'i', A}, {'o', A}, {'u', A}, {'n', A},  {'N', A}, {'a', A}, {'o', A},   // 0xA0
    {'?', A}, {'-', A}, {'-', A}, {'%', A}, {'%', A},  {'!', A}, {'<', A}, {'>', A},   // 0xA8
    {'a', D}, {'a', D}, {'a', D}, {'x', D}, {'u', D},  {'u', D}, {'u', D}, {'k', D},   // 0xB0
    {'k', D}, {'u', D}, {'x', D}, {'k', D}, {'j', D},  {'j', D}, {'j', D}, {'k', D},   // 0xB8
    {'m', D}, {'v', D}, {'w', D}, {'t', D}, {'q', D},  {'n', D}, {'t', D}, {'t', D},   // 0xC0
    {'m', D}, {'l', D}, {'v', D}, {'w', D}, {'t', D},  {'q', D}, {'n', D}, {'v', D},   // 0xC8
    {'v', D}, {'w', D}, {'w', D}, {'m', D}, {'m', D},  {'l', D}, {'l', D}, {'n', D},   // 0xD0
    {'n', D}, {'j', D}, {'l', D}, {'a', D}, {'a', D},  {'a', D}, {'a', D}, {'a', D},   // 0xD8
    {'a', A}, {'B', A}, {'G', A}, {'{', D}, {'E', A},  {'o', A}, {'u', A}, {'t', A},   // 0xE0
    {'O', A}, {'O', A}, {'O', A}, {'d', A}, {'8', A},  {'o', A}, {'e', A}, {'n', A},   // 0xE8
    {'=', A}, {'g', D}, {'z', D}, {'y', D}, {'(', A},  {')', A}, {'/', A}, {'~', A},   // 0xF0
    {'f', D}, {'~', D}, {'~', D}, {'v', A}, {'n', A},  {'2', A}, {'#', A}, {' ', A},   // 0xF8
};

// The ranges of ambiguous East Asian Width, as Unicode lists them, in the blocks that code
// page 437's glyphs come from (Latin-1, Greek, punctuation, arrows, maths, box drawing,
// blocks, shapes, symbols): enough to tell every glyph of the table above, not the whole of
// Unicode's list.
struct Range {
    uint16_t first;
    uint16_t last;
};
constexpr Range ambiguousRanges[] = {
    {0x00A1, 0x00A1}, {0x00A4, 0x00A4}, {0x00A7, 0x00A8}, {0x00AA, 0x00AA}, {0x00AD, 0x00AE},
    {0x00B0, 0x00B4}, {0x00B6, 0x00BA}, {0x00BC, 0x00BF}, {0x00C6, 0x00C6}, {0x00D0, 0x00D0},
    {0x00D7, 0x00D8}, {0x00DE, 0x00E1}, {0x00E6, 0x00E6}, {0x00E8, 0x00EA}, {0x00EC, 0x00ED},
    {0x00F0, 0x00F0}, {0x00F2, 0x00F3}, {0x00F7, 0x00FA}, {0x00FC, 0x00FC}, {0x00FE, 0x00FE},
    {0x0391, 0x03A1}, {0x03A3, 0x03A9}, {0x03B1, 0x03C1}, {0x03C3, 0x03C9}, {0x2010, 0x2010},
    {0x2013, 0x2016}, {0x2018, 0x2019}, {0x201C, 0x201D}, {0x2020, 0x2022}, {0x2024, 0x2027},
    {0x2030, 0x2030}, {0x2032, 0x2033}, {0x2035, 0x2035}, {0x203B, 0x203B}, {0x203E, 0x203E},
    {0x2074, 0x2074}, {0x207F, 0x207F}, {0x2081, 0x2084}, {0x2190, 0x2199}, {0x21B8, 0x21B9},
    {0x21D2, 0x21D2}, {0x21D4, 0x21D4}, {0x2200, 0x2200}, {0x2202, 0x2203}, {0x2207, 0x2208},
    {0x220B, 0x220B}, {0x220F, 0x220F}, {0x2211, 0x2211}, {0x2215, 0x2215}, {0x221A, 0x221A},
    {0x221D, 0x2220}, {0x2223, 0x2223}, {0x2225, 0x2225}, {0x2227, 0x222C}, {0x222E, 0x222E},
    {0x2234, 0x2237}, {0x223C, 0x223D}, {0x2248, 0x2248}, {0x224C, 0x224C}, {0x2252, 0x2252},
    {0x2260, 0x2261}, {0x2264, 0x2267}, {0x226A, 0x226B}, {0x226E, 0x226F}, {0x2282, 0x2283},
    {0x2286, 0x2287}, {0x2295, 0x2295}, {0x2299, 0x2299}, {0x22A5, 0x22A5}, {0x22BF, 0x22BF},
    {0x2312, 0x2312}, {0x2500, 0x254B}, {0x2550, 0x2573}, {0x2580, 0x258F}, {0x2592, 0x2595},
    {0x25A0, 0x25A1}, {0x25A3, 0x25A9}, {0x25B2, 0x25B3}, {0x25B6, 0x25B7}, {0x25BC, 0x25BD},
    {0x25C0, 0x25C1}, {0x25C6, 0x25C8}, {0x25CB, 0x25CB}, {0x25CE, 0x25D1}, {0x25E2, 0x25E5},
    {0x25EF, 0x25EF}, {0x2605, 0x2606}, {0x2609, 0x2609}, {0x260E, 0x260F}, {0x261C, 0x261C},
    {0x261E, 0x261E}, {0x2640, 0x2640}, {0x2642, 0x2642}, {0x2660, 0x2661}, {0x2663, 0x2665},
    {0x2667, 0x266A}, {0x266C, 0x266D}, {0x266F, 0x266F},
};

// Where the nearest single-width form is not the ASCII one of the table above but stood in
// DEC Special Graphics: what stands for the glyph on a terminal that draws ambiguous-width
// characters wide. The lines are told apart by their DEC byte below.
struct SingleWidth {
    uint8_t ch;
    uint16_t codePoint;
};
constexpr SingleWidth singleWidthForDec[] = {
    {0x07, 'o'},                  // bullet
    {0xB1, 0x2591},               // medium and dark shade: the light shade, the one of single width
    {0xB2, 0x2591}, {0xDB, '#'},  // the blocks
    {0xDC, '#'},    {0xDD, '#'}, {0xDF, '#'}, {0xE3, 'n'},  // pi
    {0xF1, '+'},                                            // plus-minus
    {0xF2, '>'},                                            // greater-than or equal
    {0xF3, '<'},                                            // less-than or equal
    {0xF8, 'o'},                                            // degree
    {0xFA, '.'},                                            // middle dot
};

// A line of DEC Special Graphics as ASCII draws it: vertical, horizontal, or a corner or a
// crossing.
constexpr char asciiLine(char decByte) {
    if (decByte == 'x') return '|';
    if (decByte == 'q') return '-';
    return '+';
}

constexpr Utf8Glyph encode(uint32_t cp) {
    Utf8Glyph g = {0, {0, 0, 0}};
    if (cp < 0x80) {
        g.length = 1;
        g.bytes[0] = (char)cp;
    } else if (cp < 0x800) {
        g.length = 2;
        g.bytes[0] = (char)(0xC0 | (cp >> 6));
        g.bytes[1] = (char)(0x80 | (cp & 0x3F));
    } else {
        g.length = 3;
        g.bytes[0] = (char)(0xE0 | (cp >> 12));
        g.bytes[1] = (char)(0x80 | ((cp >> 6) & 0x3F));
        g.bytes[2] = (char)(0x80 | (cp & 0x3F));
    }
    return g;
}

// Bytes 0x5F to 0x7E are what DEC Special Graphics replaces; those below show alike in both.
constexpr CharacterSet setOf(const Fallback& f) {
    if (f.set == D) return CharacterSet::decGraphics;
    return (unsigned char)f.byte >= 0x5F ? CharacterSet::ascii : CharacterSet::either;
}

// The tables are worked out as the program is compiled: a glyph is looked up for every cell
// the renderer draws.
struct VtTable {
    VtGlyph glyph[256] = {};
    constexpr VtTable() {
        for (int i = 0; i < 256; ++i) glyph[i] = VtGlyph{fallbacks[i].byte, setOf(fallbacks[i])};
    }
};

struct Utf8Table {
    Utf8Glyph glyph[256] = {};
    constexpr Utf8Table() {
        for (int i = 0; i < 256; ++i) glyph[i] = encode(glyphs[i]);
    }
};

constexpr bool isAmbiguous(uint32_t codePoint) {
    for (const Range& r : ambiguousRanges)
        if (codePoint >= r.first && codePoint <= r.last) return true;
    return false;
}

constexpr uint32_t singleWidthCodePoint(uint8_t ch) {
    if (!isAmbiguous(glyphs[ch])) return glyphs[ch];
    const Fallback& f = fallbacks[ch];
    if (f.set == A) return (unsigned char)f.byte;
    for (const SingleWidth& s : singleWidthForDec)
        if (s.ch == ch) return s.codePoint;
    return (unsigned char)asciiLine(f.byte);
}

struct SingleWidthTable {
    Utf8Glyph glyph[256] = {};
    constexpr SingleWidthTable() {
        for (int i = 0; i < 256; ++i) glyph[i] = encode(singleWidthCodePoint((uint8_t)i));
    }
};

constexpr Utf8Table utf8Table;
constexpr SingleWidthTable singleWidthTable;
constexpr VtTable vtTable;

}  // namespace

bool ambiguousWidth(uint32_t codePoint) { return isAmbiguous(codePoint); }

const Utf8Glyph& cp437SingleWidthUtf8(uint8_t ch) { return singleWidthTable.glyph[ch]; }

uint32_t cp437ToUnicode(uint8_t ch) { return glyphs[ch]; }

const Utf8Glyph& cp437Utf8(uint8_t ch) { return utf8Table.glyph[ch]; }

const VtGlyph& cp437Vt(uint8_t ch) { return vtTable.glyph[ch]; }

int cp437FromUnicode(uint32_t codePoint) {
    if (codePoint >= 0x20 && codePoint < 0x7F) return (int)codePoint;
    for (int i = 1; i < 256; ++i)
        if (glyphs[i] == codePoint && i != 0x20) return i;
    return -1;
}

}  // namespace console_host
