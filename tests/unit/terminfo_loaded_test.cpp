// The terminfo lookup of the release build, which loads the system's shared libtinfo when it
// reads an entry instead of linking it: the entries as the database has them, and the library
// mapped by the lookup, not at the program's start.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "terminfo_lookup.h"

namespace {

// Whether a file of that name is mapped into this process now.
bool mapped(const std::string& soname) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/" + soname) != std::string::npos) return true;
    return false;
}

// Before any test has looked an entry up.
const bool mappedAtStart = mapped(TERMINFO_SONAME);

struct Listed {
    const char* term;
    int colours;
    bool backColourErase;
};
void PrintTo(const Listed& l, std::ostream* os) { *os << l.term; }

const Listed listed[] = {
    {"xterm-256color", 256, true},
    {"linux", 8, true},
    {"screen", 8, false},
    {"vt100", -1, false},
};

class ListedType : public ::testing::TestWithParam<Listed> {};

TEST_P(ListedType, IsReadFromTheLoadedLibrary) {
    const Listed& l = GetParam();
    host::TerminfoEntry entry{false, 0, !l.backColourErase};
    ASSERT_TRUE(host::lookUpTerminfo(l.term, STDOUT_FILENO, &entry));
    EXPECT_TRUE(entry.cursorAddress);
    EXPECT_EQ(entry.colours, l.colours);
    EXPECT_EQ(entry.backColourErase, l.backColourErase);
}

INSTANTIATE_TEST_SUITE_P(Database, ListedType, ::testing::ValuesIn(listed));

TEST(LoadedTerminfo, KnowsNoEntryForAnUnlistedType) {
    host::TerminfoEntry entry{};
    EXPECT_FALSE(host::lookUpTerminfo("no-such-terminal", STDOUT_FILENO, &entry));
}

// The program does not link it: the library is mapped by the first lookup, not at the start.
TEST(LoadedTerminfo, IsMappedByTheFirstLookup) {
    ASSERT_FALSE(mappedAtStart) << TERMINFO_SONAME << " is mapped at the start";
    host::TerminfoEntry entry{};
    ASSERT_TRUE(host::lookUpTerminfo("xterm-256color", STDOUT_FILENO, &entry));
    EXPECT_TRUE(mapped(TERMINFO_SONAME)) << TERMINFO_SONAME << " is not mapped after a lookup";
}

}  // namespace
