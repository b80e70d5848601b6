// What Wine's console host makes of the few console effects the game relies on, seen with the
// probe, a program of our own that does each of them alone. These are Wine's own defects: the
// game tests work around them, and these tests notice when a Wine no longer has them.
#include <string>
#include <thread>

#include "wine_test.h"

namespace {

// The text the program sent to the terminal, without the escape sequences around it (Wine hides
// and shows the cursor around every character it writes).
std::string withoutControlSequences(const std::string& output) {
    std::string text;
    for (size_t i = 0; i < output.size(); ++i) {
        if (output[i] == '\x1b' && i + 1 < output.size() && output[i + 1] == '[') {
            i += 2;
            while (i < output.size() && !(output[i] >= 0x40 && output[i] <= 0x7e)) ++i;
            continue;
        }
        text += output[i];
    }
    return text;
}

using WineConsole = WineTest;

TEST_P(WineConsole, ShowsCodes1And178OutsideCodePage437) {
    WineProgram probe(GetParam(), GetParam().probe, {"glyphs"});
    ASSERT_TRUE(probe.start()) << probe.why();
    ASSERT_TRUE(probe.waitFor([](const VtermScreen& s) { return s.text(0, 2) == "glyphs done"; },
                              wineStart))
        << probe.why();

    // The console says it shows code page 437, as a Windows console in the United States does...
    EXPECT_EQ(probe.screen().text(0, 1), "output code page 437, OEM 437, ANSI 1252");
    // ...where 1 is the smiling face (U+263A) and 178 the dark shade (U+2593). Wine writes 1 to the
    // terminal as the control byte itself, which a terminal does not show at all, and 178 as
    // code page 1252's superscript two (U+00B2).
    EXPECT_NE(withoutControlSequences(probe.output()).find("[\x01][\xc2\xb2]"), std::string::npos)
        << probe.why();
    EXPECT_EQ(probe.screen().text(0, 0), "[][\xc2\xb2]");

    probe.send("x");
    ASSERT_TRUE(probe.waitExit()) << probe.why();
    EXPECT_EQ(probe.describeStatus(), "exit 0");
}

// The console's start colours, light grey on black, reach the terminal as its own default
// colours, which are the console's only on a dark theme; other colours go as colours.
TEST_P(WineConsole, SendsTheStartColoursAsTheTerminalsDefaults) {
    WineProgram probe(GetParam(), GetParam().probe, {"colours"});
    ASSERT_TRUE(probe.start()) << probe.why();
    ASSERT_TRUE(probe.waitFor([](const VtermScreen& s) { return s.text(0, 1) == "colours done"; },
                              wineStart))
        << probe.why();
    const VtermScreen& s = probe.screen();
    ASSERT_EQ(s.text(0, 0), "grey yellow");
    EXPECT_EQ(s.foreground(0, 0), VtermScreen::terminalDefault);
    EXPECT_EQ(s.background(0, 0), VtermScreen::terminalDefault);
    EXPECT_EQ(s.foreground(5, 0), 14);
    EXPECT_EQ(s.background(5, 0), 1);

    probe.send("x");
    ASSERT_TRUE(probe.waitExit()) << probe.why();
    EXPECT_EQ(probe.describeStatus(), "exit 0");
}

bool showsCodes(const VtermScreen& s, const std::string& codes) {
    return s.dump().find(codes) != std::string::npos;
}

TEST_P(WineConsole, EchoesKeysTypedBeforeTheProgramFirstReadsOne) {
    WineProgram probe(GetParam(), GetParam().probe, {"late"});
    ASSERT_TRUE(probe.start()) << probe.why();
    ASSERT_TRUE(probe.waitFor(
        [](const VtermScreen& s) { return s.text(0, 0) == "reading keys soon"; }, wineStart))
        << probe.why();
    // Typed while the program runs but before its first read: a Windows console keeps the keys
    // for the program's reads. Wine keeps them too, but until the first read it leaves the
    // terminal in its line mode, which echoes them and turns Enter's \r into \n: the program
    // reads 10, not 13.
    probe.send("\x1b[C\r");
    ASSERT_TRUE(probe.waitUntilReadingKeys(wineStart)) << probe.why();
    ASSERT_TRUE(probe.waitFor([](const VtermScreen& s) { return showsCodes(s, "<224><77><10>"); }))
        << probe.why();
    EXPECT_NE(probe.output().find("^[[C\r\n"), std::string::npos) << probe.why();

    probe.send("q");
    ASSERT_TRUE(probe.waitExit()) << probe.why();
    EXPECT_EQ(probe.describeStatus(), "exit 0");
}

TEST_P(WineConsole, LosesALoneEscapeAndTakesTwoAsOne) {
    WineProgram probe(GetParam(), GetParam().probe, {"keys"});
    ASSERT_TRUE(probe.start()) << probe.why();
    ASSERT_TRUE(
        probe.waitFor([](const VtermScreen& s) { return s.text(0, 0) == "keys ready"; }, wineStart))
        << probe.why();
    ASSERT_TRUE(probe.waitUntilReadingKeys()) << probe.why();
    auto got = [&](const std::string& codes) {
        return probe.waitFor([&](const VtermScreen& s) { return showsCodes(s, codes); });
    };

    // An arrow key reaches _getch as the game reads it: the prefix 224, then the key's code.
    probe.send("\x1b[C");
    ASSERT_TRUE(got("<224><77>")) << probe.why();

    // The Escape key alone, then a second key after the pause a person takes to type it: Wine
    // holds the lone ESC until the next byte comes, and then reads the two as Alt and that key.
    probe.send("\x1b");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    probe.send("x");
    ASSERT_TRUE(got("<120>")) << probe.why();

    // Two ESC bytes give one Escape key.
    probe.send("\x1b\x1b");
    ASSERT_TRUE(got("<27>")) << probe.why();

    probe.send("q");
    ASSERT_TRUE(probe.waitExit()) << probe.why();
    EXPECT_EQ(probe.screen().text(0, 1), "<224><77><120><27><113>");
    EXPECT_EQ(probe.describeStatus(), "exit 0");
}

INSTANTIATE_TEST_SUITE_P(Builds, WineConsole, ::testing::ValuesIn(windowsBuilds()), buildName);

}  // namespace
