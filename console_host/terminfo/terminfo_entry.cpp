#include "terminfo/terminfo_entry.h"

#include <stdint.h>

namespace console_host {

namespace {

// The two forms' first numbers, and the places of the abilities asked in the order every
// compiled entry keeps its booleans, numbers and strings.
constexpr int shortNumbersMagic = 0432;
constexpr int longNumbersMagic = 01036;
constexpr size_t headerSize = 12;
constexpr size_t backColourEraseFlag = 28;  // bce
constexpr size_t coloursNumber = 13;        // colors
constexpr size_t cursorAddressString = 10;  // cup

// The file's bytes, read only where they are: every read says whether it was.
struct Bytes {
    const unsigned char* at;
    size_t size;

    bool byte(size_t offset, int* value) const {
        if (offset >= size) return false;
        *value = at[offset];
        return true;
    }
    // Little-endian and signed, whatever this machine's own order.
    bool number(size_t offset, size_t width, long* value) const {
        if (offset > size || size - offset < width) return false;
        uint32_t u = 0;
        for (size_t i = width; i-- > 0;) u = u << 8 | at[offset + i];
        *value = width == 2 ? (long)(int16_t)u : (long)(int32_t)u;
        return true;
    }
};

struct Header {
    size_t numberWidth;
    size_t flags, numbers, strings;  // where each part starts
    size_t flagCount, numberCount, stringCount;
    size_t tableSize;  // of the strings themselves, after their places
};

bool readHeader(const Bytes& b, Header* h) {
    long field[6];
    for (size_t i = 0; i < 6; ++i)
        if (!b.number(2 * i, 2, &field[i]) || (i > 0 && field[i] < 0)) return false;
    if (field[0] == shortNumbersMagic)
        h->numberWidth = 2;
    else if (field[0] == longNumbersMagic)
        h->numberWidth = 4;
    else
        return false;
    h->flagCount = (size_t)field[2];
    h->numberCount = (size_t)field[3];
    h->stringCount = (size_t)field[4];
    h->tableSize = (size_t)field[5];
    h->flags = headerSize + (size_t)field[1];
    // The numbers start on an even byte.
    h->numbers = (h->flags + h->flagCount + 1) & ~(size_t)1;
    h->strings = h->numbers + h->numberCount * h->numberWidth;
    return true;
}

}  // namespace

bool readCompiledEntry(const unsigned char* bytes, size_t size, TerminfoEntry* entry) {
    const Bytes b{bytes, size};
    Header h;
    if (!readHeader(b, &h)) return false;
    // A flag is 1 when set; 0, or cancelled (-2 as a byte), when not.
    int flag = 0;
    if (backColourEraseFlag < h.flagCount && !b.byte(h.flags + backColourEraseFlag, &flag))
        return false;
    // A number or a string's place below 0 is absent (-1) or cancelled (-2).
    long colours = -1;
    if (coloursNumber < h.numberCount &&
        !b.number(h.numbers + coloursNumber * h.numberWidth, h.numberWidth, &colours))
        return false;
    long cup = -1;
    if (cursorAddressString < h.stringCount &&
        !b.number(h.strings + 2 * cursorAddressString, 2, &cup))
        return false;
    entry->backColourErase = flag == 1;
    entry->colours = colours < 0 ? -1 : (int)colours;
    entry->cursorAddress = cup >= 0 && (size_t)cup < h.tableSize;
    return true;
}

}  // namespace console_host
