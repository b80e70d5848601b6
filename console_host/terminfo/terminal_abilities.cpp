/*
 * Works out a terminal's abilities from TERM, its terminfo entry and the locale's character set,
 * and reads that character set from a locale's name alone, ignoring case and hyphens.
 */
#include "terminfo/terminal_abilities.h"

#include <stdlib.h>
#include <string.h>

#include "terminfo/ascii.h"

namespace console_host {

namespace {

// "UTF-8", "utf8", "UTF8" in any case, as a whole name or after the locale's dot.
bool isUtf8Word(const char* s, size_t length) {
    char folded[8];
    size_t n = 0;
    for (size_t i = 0; i < length && n < sizeof folded; ++i)
        if (s[i] != '-') folded[n++] = asciiLower(s[i]);
    // Four letters once hyphens are dropped, and at most five bytes in all: "UTF-8" (5 bytes,
    // folded "utf8") passes, "u-t-f8" (6) and "utf8x" (folded to 5 letters) do not.
    return n == 4 && memcmp(folded, "utf8", 4) == 0 && length <= 5;
}

}  // namespace

bool namesUtf8(const char* name) {
    if (!name) return false;
    const char* codeset = strchr(name, '.');
    // The character set follows the first dot; a name without one is taken whole, as nl_langinfo
    // gives it.
    codeset = codeset ? codeset + 1 : name;
    // A modifier may follow: en_US.UTF-8@euro.
    const char* modifier = strchr(codeset, '@');
    // "en_US.UTF-8@euro": the character set is "UTF-8@euro", cut to its first 5 bytes.
    size_t length = modifier ? (size_t)(modifier - codeset) : strlen(codeset);
    return isUtf8Word(codeset, length);
}

const char* requestedLocale() {
    static const char* const variables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    for (const char* variable : variables) {
        const char* name = getenv(variable);
        if (name && *name) return name;
    }
    return "";
}

LocaleCharset charsetNamedBy(const char* localeName) {
    if (!localeName || !*localeName) return LocaleCharset::unnamed;
    if (strcmp(localeName, "C") == 0 || strcmp(localeName, "POSIX") == 0)
        return LocaleCharset::other;
    // "en_US" has no dot, so its name says nothing.
    if (!strchr(localeName, '.')) return LocaleCharset::unnamed;
    return namesUtf8(localeName) ? LocaleCharset::utf8 : LocaleCharset::other;
}

TerminalAbilities abilitiesOf(const char* term, const TerminfoEntry* entry, bool utf8) {
    TerminalAbilities a;
    a.utf8 = utf8;
    if (term && strcmp(term, "dumb") == 0) {
        a.addressable = false;
        return a;
    }
    // Without an entry the defaults stand: addressable, 16 colours, back-colour erase.
    if (!term || !*term || !entry) return a;
    a.addressable = entry->cursorAddress;
    // An absent count (-1) or 8 gives 8; 256 gives 16.
    a.colours = entry->colours >= 16 ? 16 : 8;
    a.backColourErase = entry->backColourErase;
    return a;
}

}  // namespace console_host
