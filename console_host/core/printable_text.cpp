/*
 * Escapes each byte of a NUL-ended string: printable ASCII is kept as it is, the backslash is
 * doubled, and any other byte is shown as \x and two hex digits.
 */
#include "core/printable_text.h"

namespace console_host {

std::string printableText(const char* text) {
    static const char hex[] = "0123456789abcdef";
    std::string shown;
    for (const unsigned char* b = (const unsigned char*)text; *b; ++b) {
        if (*b == '\\') {
            shown += "\\\\";
        } else if (*b >= 0x20 && *b < 0x7F) {
            shown += (char)*b;
        } else {
            // For example, 0x1B gives \x1b: the high nibble first, in lowercase.
            shown += "\\x";
            shown += hex[*b >> 4];
            shown += hex[*b & 15];
        }
    }
    return shown;
}

}  // namespace console_host
