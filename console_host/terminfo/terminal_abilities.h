// What the terminal the picture goes to can show, and how that is worked out from what the
// environment says of it: its type (TERM and its terminfo entry) and the character set of the
// locale. No system calls: the terminal host gathers the facts.
#ifndef DOTGOLD_CONSOLE_HOST_TERMINAL_ABILITIES_H
#define DOTGOLD_CONSOLE_HOST_TERMINAL_ABILITIES_H

namespace console_host {

struct TerminalAbilities {
    // The cursor can be put on any cell: without that there is no screen to draw on.
    bool addressable = true;
    // It takes UTF-8. Otherwise no byte of 128 or more is ever sent: each glyph goes as its
    // nearest in ASCII or in DEC Special Graphics, which every VT terminal has.
    bool utf8 = true;
    // 16: the bright colours as SGR 90-97 and 100-107. 8: a bright foreground as bold and its
    // base colour, a bright background as its base colour.
    int colours = 16;
    // An erase paints the current background (back-colour erase). Otherwise erased cells take
    // the terminal's own background, so blanks are printed instead.
    bool backColourErase = true;
    // It draws the characters of ambiguous East Asian width two cells wide (as CJK terminals
    // may): every such glyph is then drawn as its nearest single-width form, so that each cell
    // stays one cell. Not told by TERM or the locale: the terminal is asked at start.
    bool ambiguousWide = false;
};

// What a terminfo entry says of the three abilities asked (terminfo_entry.h reads them).
struct TerminfoEntry {
    bool cursorAddress;    // cup
    int colours;           // colors; -1 when absent
    bool backColourErase;  // bce
};

// The abilities of a terminal of type term (null or "" when TERM is unset), whose terminfo
// entry is *entry (null when the database has none for it), in a locale whose character set is
// or is not UTF-8. A terminal terminfo does not know keeps the built-in VT subset (16 colours,
// back-colour erase); "dumb" can show nothing, with or without an entry.
TerminalAbilities abilitiesOf(const char* term, const TerminfoEntry* entry, bool utf8);

// Whether a character set name, as nl_langinfo(CODESET) gives it, or a locale name such as
// "en_US.UTF-8", names UTF-8.
bool namesUtf8(const char* name);

// The locale the user asked for, by its name: LC_ALL, then LC_CTYPE, then LANG, the first that
// is set and not empty; "" where none is (the C locale).
const char* requestedLocale();

// What a locale's name (LC_ALL, LC_CTYPE or LANG) says of its character set by itself: UTF-8
// ("C.UTF-8", "de_DE.utf8@euro"), another ("C", "POSIX", "en_US.ISO-8859-15"), or nothing
// ("en_US", "de_DE@euro"), where only the installed locale knows.
enum class LocaleCharset { utf8, other, unnamed };
LocaleCharset charsetNamedBy(const char* localeName);

}  // namespace console_host

#endif
