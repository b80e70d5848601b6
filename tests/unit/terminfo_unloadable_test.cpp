// The terminfo lookup of the release build where the shared libtinfo cannot be loaded (built
// here with a soname no library has): every type is unknown, so the terminal keeps the built-in
// VT subset, as for a type the database does not list.
#include <gtest/gtest.h>
#include <unistd.h>

#include "terminfo_lookup.h"

namespace {

TEST(UnloadableTerminfo, KnowsNoType) {
    for (const char* term : {"xterm-256color", "linux", "screen"}) {
        host::TerminfoEntry entry{true, 123, true};
        EXPECT_FALSE(host::lookUpTerminfo(term, STDOUT_FILENO, &entry)) << term;
        EXPECT_EQ(entry.colours, 123) << term << ": the entry was written without a library";
    }
}

}  // namespace
