// The terminfo database's compiled entries, read from their bytes, and the files where a
// terminal type's entry is looked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminfo/terminfo_entry.h"
#include "terminfo/terminfo_places.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A compiled entry as tic lays it out: the header's six little-endian numbers, the names, the
// flags, a byte to even the numbers' start, the numbers, the strings' places, the strings.
struct Layout {
    int magic = 0432;
    std::string names = "test|a terminal of the tests";
    std::vector<int> flags;     // 29 of them reach bce
    std::vector<long> numbers;  // 14 reach colors
    std::vector<int> places;    // 11 reach cup
    std::string table = "\x1b[%i%p1%d;%p2%dH";
};

void put(Bytes* b, long value, int width) {
    for (int i = 0; i < width; ++i) b->push_back((unsigned char)((unsigned long)value >> (8 * i)));
}

Bytes compiled(const Layout& l) {
    Bytes b;
    const int width = l.magic == 01036 ? 4 : 2;
    for (long v : {(long)l.magic, (long)l.names.size() + 1, (long)l.flags.size(),
                   (long)l.numbers.size(), (long)l.places.size(), (long)l.table.size() + 1})
        put(&b, v, 2);
    b.insert(b.end(), l.names.begin(), l.names.end());
    b.push_back(0);
    for (int f : l.flags) b.push_back((unsigned char)f);
    if (b.size() % 2) b.push_back(0);
    for (long n : l.numbers) put(&b, n, width);
    for (int p : l.places) put(&b, p, 2);
    b.insert(b.end(), l.table.begin(), l.table.end());
    b.push_back(0);
    return b;
}

// An entry whose bce, colors and cup are as given; -1 leaves one absent, -2 cancels it.
Layout withAbilities(int bce, long colours, int cup) {
    Layout l;
    l.flags.assign(29, 0);
    l.flags[28] = bce;
    l.numbers.assign(14, -1);
    l.numbers[0] = 80;
    l.numbers[13] = colours;
    l.places.assign(11, -1);
    l.places[10] = cup;
    return l;
}

struct EntryCase {
    const char* name;
    Bytes bytes;
    bool read;
    console_host::TerminfoEntry want;
};
void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

Layout longNumbers(Layout l) {
    l.magic = 01036;
    return l;
}
Layout shortOf(Layout l, size_t flags, size_t numbers, size_t places) {
    l.flags.resize(flags);
    l.numbers.resize(numbers);
    l.places.resize(places);
    return l;
}
Layout named(Layout l, std::string names) {
    l.names = std::move(names);
    return l;
}
Bytes withMagic(Bytes b, int magic) {
    b[0] = (unsigned char)magic;
    b[1] = (unsigned char)(magic >> 8);
    return b;
}
Bytes withField(Bytes b, int field, int value) {
    b[2 * field] = (unsigned char)value;
    b[2 * field + 1] = (unsigned char)(value >> 8);
    return b;
}

const EntryCase entryCases[] = {
    {"AllThree", compiled(withAbilities(1, 256, 0)), true, {true, 256, true}},
    {"NoneSet", compiled(withAbilities(0, -1, -1)), true, {false, -1, false}},
    {"Cancelled", compiled(withAbilities(-2, -2, -2)), true, {false, -1, false}},
    {"EightColours", compiled(withAbilities(0, 8, 0)), true, {true, 8, false}},
    // tic's form for numbers past 32767, as a direct-colour terminal's.
    {"LongNumbers",
     compiled(longNumbers(withAbilities(1, 0x1000000, 0))),
     true,
     {true, 0x1000000, true}},
    {"LongNumbersEightColours",
     compiled(longNumbers(withAbilities(0, 8, 0))),
     true,
     {true, 8, false}},
    // A short entry stops before an ability: that one is absent.
    {"FewerParts",
     compiled(shortOf(withAbilities(1, 256, 0), 28, 13, 10)),
     true,
     {false, -1, false}},
    {"NoParts", compiled(shortOf(withAbilities(1, 256, 0), 0, 0, 0)), true, {false, -1, false}},
    // Names of even and of odd length: the numbers start on an even byte either way.
    {"OddNames", compiled(named(withAbilities(1, 88, 0), "ab")), true, {true, 88, true}},
    {"EvenNames", compiled(named(withAbilities(1, 88, 0), "abc")), true, {true, 88, true}},
    // cup's place past the end of the strings is no string, from the first byte after them;
    // the strings' last character is one.
    {"CupPastTheStrings", compiled(withAbilities(1, 8, 200)), true, {false, 8, true}},
    {"CupJustPastTheStrings",
     compiled(withAbilities(1, 8, (int)Layout().table.size() + 1)),
     true,
     {false, 8, true}},
    {"CupOnTheStringsLastCharacter",
     compiled(withAbilities(1, 8, (int)Layout().table.size() - 1)),
     true,
     {true, 8, true}},
    {"NoMagic", withMagic(compiled(withAbilities(1, 256, 0)), 0x0a23), false, {}},
    {"SwappedMagic", withMagic(compiled(withAbilities(1, 256, 0)), 0x1a01), false, {}},
    {"NegativeCount", withField(compiled(withAbilities(1, 256, 0)), 3, -1), false, {}},
    {"CountPastTheFile", withField(compiled(withAbilities(1, 256, 0)), 3, 30000), false, {}},
    {"NamesPastTheFile", withField(compiled(withAbilities(1, 256, 0)), 1, 0x7fff), false, {}},
    {"Empty", Bytes{}, false, {}},
};

class CompiledEntry : public ::testing::TestWithParam<EntryCase> {};

TEST_P(CompiledEntry, GivesItsThreeAbilities) {
    const EntryCase& c = GetParam();
    console_host::TerminfoEntry got{!c.want.cursorAddress, 12345, !c.want.backColourErase};
    ASSERT_EQ(console_host::readCompiledEntry(c.bytes.data(), c.bytes.size(), &got), c.read);
    if (!c.read) return;
    EXPECT_EQ(got.cursorAddress, c.want.cursorAddress);
    EXPECT_EQ(got.colours, c.want.colours);
    EXPECT_EQ(got.backColourErase, c.want.backColourErase);
}

INSTANTIATE_TEST_SUITE_P(Entries, CompiledEntry, ::testing::ValuesIn(entryCases),
                         [](const ::testing::TestParamInfo<EntryCase>& info) {
                             return std::string(info.param.name);
                         });

// Cut anywhere before its last ability, an entry is not read, and no byte past the cut is
// looked at (each cut is a buffer of its own, for the address sanitizer to guard).
TEST(CompiledEntry, CutBeforeItsAbilitiesIsNotRead) {
    for (const Layout& l : {withAbilities(1, 256, 0), longNumbers(withAbilities(1, 256, 0))}) {
        const Bytes whole = compiled(l);
        // The last ability asked is cup's place: the two bytes after ten places.
        const int width = l.magic == 01036 ? 4 : 2;
        size_t numbers = 12 + l.names.size() + 1 + l.flags.size();
        numbers += numbers % 2;
        const size_t needed = numbers + l.numbers.size() * width + 2 * 11;
        for (size_t cut = 0; cut < whole.size(); ++cut) {
            Bytes part(whole.begin(), whole.begin() + cut);
            console_host::TerminfoEntry entry{};
            EXPECT_EQ(console_host::readCompiledEntry(part.data(), part.size(), &entry),
                      cut >= needed)
                << "cut at " << cut << " of " << whole.size();
        }
    }
}

struct PlacesCase {
    const char* name;
    const char* type;
    console_host::TerminfoPlaces places;
    std::vector<std::string> want;
};
void PrintTo(const PlacesCase& c, std::ostream* os) { *os << c.name; }

const PlacesCase placesCases[] = {
    {"EveryPlaceInTurn",
     "xterm",
     {"/t", "/home/p", "/a:/b", "/etc/terminfo:/usr/share/terminfo"},
     {"/t/x/xterm", "/t/78/xterm", "/home/p/.terminfo/x/xterm", "/home/p/.terminfo/78/xterm",
      "/a/x/xterm", "/a/78/xterm", "/b/x/xterm", "/b/78/xterm", "/etc/terminfo/x/xterm",
      "/etc/terminfo/78/xterm", "/usr/share/terminfo/x/xterm", "/usr/share/terminfo/78/xterm"}},
    {"SystemOnly",
     "linux",
     {nullptr, nullptr, nullptr, "/lib/terminfo"},
     {"/lib/terminfo/l/linux", "/lib/terminfo/6c/linux"}},
    // TERMINFO is one directory, ':' and all; TERMINFO_DIRS' empty parts are passed over.
    {"TerminfoIsOneDirectory",
     "vt100",
     {"/odd:name", nullptr, "::/a::", ""},
     {"/odd:name/v/vt100", "/odd:name/76/vt100", "/a/v/vt100", "/a/76/vt100"}},
    {"EmptySettingsAreNone", "vt100", {"", "", "", ""}, {}},
    // A first byte past ASCII has its code in hex too.
    {"ByteInHex", "\xe9t", {nullptr, nullptr, nullptr, "/s"}, {"/s/\xe9/\xe9t", "/s/e9/\xe9t"}},
    {"DigitFirst", "9term", {nullptr, nullptr, nullptr, "/s"}, {"/s/9/9term", "/s/39/9term"}},
    // TERM never names a file outside the directories.
    {"SlashNamesNoFile", "../../etc/passwd", {"/t", "/h", "/a", "/s"}, {}},
    {"SlashInsideNamesNoFile", "x/y", {"/t", "/h", "/a", "/s"}, {}},
    {"DotNamesNoFile", ".", {"/t", "/h", "/a", "/s"}, {}},
    {"DotDotNamesNoFile", "..", {"/t", "/h", "/a", "/s"}, {}},
    {"EmptyNamesNoFile", "", {"/t", "/h", "/a", "/s"}, {}},
    {"NullNamesNoFile", nullptr, {"/t", "/h", "/a", "/s"}, {}},
    {"DotsInsideAName", "a..b", {nullptr, nullptr, nullptr, "/s"}, {"/s/a/a..b", "/s/61/a..b"}},
};

class TerminfoPlaces : public ::testing::TestWithParam<PlacesCase> {};

TEST_P(TerminfoPlaces, AreTriedInOrder) {
    const PlacesCase& c = GetParam();
    console_host::TerminfoPaths paths(c.type, c.places);
    std::vector<std::string> got;
    char path[256];
    while (paths.next(path, sizeof path) && got.size() < 50) got.push_back(path);
    EXPECT_EQ(got, c.want);
}

INSTANTIATE_TEST_SUITE_P(Places, TerminfoPlaces, ::testing::ValuesIn(placesCases),
                         [](const ::testing::TestParamInfo<PlacesCase>& info) {
                             return std::string(info.param.name);
                         });

// A path that does not fit the room given is passed over, and the next that fits is given
// whole: "/a/x/xterm" takes 11 bytes with its 0, "/a/78/xterm" 12.
TEST(TerminfoPlaces, PassOverAPathTooLongForTheRoom) {
    const std::string longDir(300, 'd');
    const std::string dirs = "/" + longDir + ":/a";
    console_host::TerminfoPaths paths("xterm", {nullptr, nullptr, dirs.c_str(), nullptr});
    char path[12];
    std::vector<std::string> got;
    while (paths.next(path, sizeof path)) got.push_back(path);
    EXPECT_EQ(got, (std::vector<std::string>{"/a/x/xterm", "/a/78/xterm"}));
    console_host::TerminfoPaths tight("xterm", {nullptr, nullptr, "/a", nullptr});
    char small[10];
    ASSERT_FALSE(tight.next(small, sizeof small));
}

}  // namespace
