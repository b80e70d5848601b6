// What the host draws for a terminal, from its type, its terminfo entry and the locale's
// character set.
#include "terminfo/terminal_abilities.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace {

using console_host::TerminalAbilities;
using console_host::TerminfoEntry;

// Fields in order: cursor addressing, colour count (-1 where the entry lists none), back colour
// erase. An entry of 256 colours is expected to come out as 16, and one of 8 as 8.
const TerminfoEntry xterm256 = {true, 256, true};
const TerminfoEntry xterm = {true, 8, true};
const TerminfoEntry linuxConsole = {true, 8, true};
const TerminfoEntry screen = {true, 8, false};
// No colour count at all: the expected abilities still give 8 colours, not the 16 of a type with
// no entry.
const TerminfoEntry vt100 = {true, -1, false};
// 88 colours are more than 8 but fewer than 256, and the expected count is still 16.
const TerminfoEntry rxvt88 = {true, 88, true};
// Without cursor addressing the terminal is not addressable, whatever its other fields say.
const TerminfoEntry noCursorAddress = {false, -1, false};

// One row of the table: a null entry stands for a type with no terminfo entry, and a null term for
// TERM unset.
struct AbilitiesCase {
    const char* name;
    const char* term;
    const TerminfoEntry* entry;
    bool utf8;
    TerminalAbilities want;
};
// gtest prints a case by its name in failure messages instead of dumping the struct's bytes.
void PrintTo(const AbilitiesCase& c, std::ostream* os) { *os << c.name; }

// Builds the expected abilities field by field, so each table row stays on one line.
TerminalAbilities abilities(bool addressable, bool utf8, int colours, bool erase) {
    TerminalAbilities a;
    a.addressable = addressable;
    a.utf8 = utf8;
    a.colours = colours;
    a.backColourErase = erase;
    return a;
}

const AbilitiesCase abilitiesCases[] = {
    {"Xterm256Colours", "xterm-256color", &xterm256, true, abilities(true, true, 16, true)},
    {"XtermOfEightColours", "xterm", &xterm, true, abilities(true, true, 8, true)},
    {"LinuxConsole", "linux", &linuxConsole, true, abilities(true, true, 8, true)},
    {"ScreenWithoutBackColourErase", "screen", &screen, true, abilities(true, true, 8, false)},
    {"Vt100WithNoColoursAtAll", "vt100", &vt100, false, abilities(true, false, 8, false)},
    {"EightyEightColoursAreSixteen", "rxvt-unicode", &rxvt88, true,
     abilities(true, true, 16, true)},
    {"NoCursorAddressCannotShow", "printer", &noCursorAddress, true,
     abilities(false, true, 16, true)},
    {"DumbByNameWithoutTerminfo", "dumb", nullptr, true, abilities(false, true, 16, true)},
    {"UnknownTypeKeepsTheVtSubset", "my-terminal", nullptr, true, abilities(true, true, 16, true)},
    {"UnsetTypeKeepsTheVtSubset", nullptr, nullptr, false, abilities(true, false, 16, true)},
    {"EmptyTypeKeepsTheVtSubset", "", nullptr, true, abilities(true, true, 16, true)},
};

class Abilities : public ::testing::TestWithParam<AbilitiesCase> {};

TEST_P(Abilities, FollowTheTypeAndItsEntry) {
    const AbilitiesCase& c = GetParam();
    TerminalAbilities got = console_host::abilitiesOf(c.term, c.entry, c.utf8);
    EXPECT_EQ(got.addressable, c.want.addressable);
    // Where the terminal cannot be addressed, the host shows nothing, so colours, UTF-8 and erase
    // are not compared.
    if (!c.want.addressable) return;
    EXPECT_EQ(got.utf8, c.want.utf8);
    EXPECT_EQ(got.colours, c.want.colours);
    EXPECT_EQ(got.backColourErase, c.want.backColourErase);
}

INSTANTIATE_TEST_SUITE_P(Terminals, Abilities, ::testing::ValuesIn(abilitiesCases),
                         [](const ::testing::TestParamInfo<AbilitiesCase>& info) {
                             // The case's name becomes the test's name, so it must be letters and
                             // digits only.
                             return std::string(info.param.name);
                         });

struct NameCase {
    const char* name;
    bool utf8;
};

TEST(CharacterSetName, SaysWhetherItIsUtf8) {
    const NameCase cases[] = {
        {"UTF-8", true},
        {"utf8", true},
        {"C.UTF-8", true},
        {"en_US.UTF-8", true},
        {"de_DE.utf8@euro", true},
        {"ANSI_X3.4-1968", false},
        {"ISO-8859-1", false},
        {"en_US.ISO-8859-15", false},
        {"C", false},
        {"POSIX", false},
        {"UTF-16", false},
        {"", false},
    };
    // Only UTF-8 under either spelling counts: "UTF-16" and the empty name are false, as is a null
    // name.
    for (const NameCase& c : cases) EXPECT_EQ(console_host::namesUtf8(c.name), c.utf8) << c.name;
    EXPECT_FALSE(console_host::namesUtf8(nullptr));
}

struct LocaleCase {
    const char* name;
    console_host::LocaleCharset charset;
};

// Only a locale whose name does not say its character set is asked of the C library.
TEST(LocaleName, SaysItsCharacterSetWhereItNamesOne) {
    using console_host::LocaleCharset;
    const LocaleCase cases[] = {
        {"C.UTF-8", LocaleCharset::utf8},
        {"en_US.UTF-8", LocaleCharset::utf8},
        {"de_DE.utf8@euro", LocaleCharset::utf8},
        {"ja_JP.eucJP", LocaleCharset::other},
        {"en_US.ISO-8859-15", LocaleCharset::other},
        {"C", LocaleCharset::other},
        {"POSIX", LocaleCharset::other},
        {"en_US", LocaleCharset::unnamed},
        {"de_DE@euro", LocaleCharset::unnamed},
        {"", LocaleCharset::unnamed},
    };
    // Compared as ints so that a mismatch of the enum prints as numbers.
    for (const LocaleCase& c : cases)
        EXPECT_EQ((int)console_host::charsetNamedBy(c.name), (int)c.charset) << c.name;
    EXPECT_EQ((int)console_host::charsetNamedBy(nullptr), (int)LocaleCharset::unnamed);
}

// The locale the user asked for: the first of LC_ALL, LC_CTYPE and LANG that is set and not
// empty, as the C library takes it.
TEST(LocaleName, IsTheFirstOfTheVariablesThatIsSet) {
    // Each case gives all three variables, where null means unset. An empty value is passed over,
    // as the second case shows, and with none left the answer is "".
    struct {
        const char *all, *ctype, *lang, *asked;
    } const cases[] = {
        {"fr_FR.UTF-8", "C", "de_DE", "fr_FR.UTF-8"},
        {"", "C.UTF-8", "de_DE", "C.UTF-8"},
        {nullptr, nullptr, "de_DE", "de_DE"},
        {"", "", "", ""},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const auto& c : cases) {
        const char* const names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
        const char* const values[] = {c.all, c.ctype, c.lang};
        // All three are set or unset on every case, so nothing from an earlier case leaks into the
        // next.
        for (int i = 0; i < 3; ++i) {
            if (values[i])
                setenv(names[i], values[i], 1);
            else
                unsetenv(names[i]);
        }
        EXPECT_STREQ(console_host::requestedLocale(), c.asked);
    }
}

}  // namespace
