// Whatever the terminal sends, the game neither crashes nor hangs, takes no byte of an escape
// sequence for a key of its own, keeps its score straight and its memory flat.
#include <ctype.h>
#include <stdint.h>
#include <stdlib.h>

#include <random>

#include <gtest/gtest.h>

#include "characters.h"
#include "picture.h"
#include "runs.h"
#include "status_texts.h"
#include "terminal_keys.h"

namespace {

// Each is sent alone into a game that waits for a key, and is taken whole or dropped: a byte of
// it taken as a key would move the player (H, P, K, M), list the dots (13) or end the game (27),
// and change the screen. Some are cut short, so that only the pause after them settles them.
struct BadInput {
    const char* name;
    const char* what;
    std::string bytes;
};

void PrintTo(const BadInput& b, std::ostream* os) { *os << b.what; }

const BadInput badInputs[] = {
    {"UnknownFinals", "unknown finals", "\x1b[5K\x1b[2P\x1b[3H\x1b[7M\x1bO5M"},
    {"IntermediateBytes", "intermediate bytes", "\x1b[1 P\x1b[!H\x1b[%M\x1bO K"},
    {"PrivateMarkersAndSubParameters", "private markers and sub-parameters",
     "\x1b[?1;2H\x1b[>0;276;0K\x1b[1:2H\x1b[=5P\x1b[<1M"},
    {"TheTerminalsOwnReports", "the terminal's own reports",
     "\x1b[12;40R\x1b[I\x1b[O\x1b[?62;22c\x1b[0n\x1b[200~\x1b[201~"},
    {"AnOverlongParameterList", "an overlong parameter list",
     "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20H"},
    {"NumbersTooLarge", "numbers too large",
     "\x1b[99999999999999999999999999P\x1b[1;99999999999999999999K"},
    {"ASequenceThousandsOfBytesLong", "a sequence thousands of bytes long",
     "\x1b[" + std::string(5000, '9') + "M\x1b[" + std::string(5000, ';') + "H"},
    {"MouseReports", "mouse reports", "\x1b[M HK\x1b[MPMK\x1b[<0;72;80M\x1b[<0;75;13m"},
    // Alt+P last: its bytes start a terminal's string, which the pause after it drops.
    {"AltWithTheGamesKeys", "Alt with the game's keys", "\x1bH\x1bK\x1bM\x1b\r\x1bP"},
    {"ArrowsWithCtrlAltOrMeta", "arrows with Ctrl, Alt or Meta",
     "\x1b[1;5A\x1b[1;3B\x1b[1;9C\x1b[1;16D\x1bOa\x1bOb"},
    {"KeysTheGameHasNoUseFor", "keys the game has no use for",
     "\x1bOP\x1bOQ\x1b[15~\x1b[24~\x1b[1;5P\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[Z\x1b[[A\x1b[[E"},
    {"AnOscColour", "a colour (OSC)", "\x1b]10;rgb:MMMM/HHHH/PPPP\x1b\\"},
    {"ADcsVersion", "a name and version (DCS)", "\x1bP>|XTerm(MPH)\x1b\\"},
    {"AnApcAcknowledgement", "a graphics acknowledgement (APC)", "\x1b_Gi=1;OK\x1b\\"},
    {"AnOscTitleEndedByBel", "a title with a carriage return, ended by BEL", "\x1b]0;a\rb\x07"},
    {"ADcsWithEscapesInside", "a DCS with ESC inside",
     "\x1bPfoo\x1b\x1b"
     "bar\x1b\\"},
    {"AStringThatNeverEnds", "a string that never ends", "\x1b]0;HPKM\r"},
    {"CutShortEscBracket", "cut short: ESC [", "\x1b["},
    {"CutShortEscO", "cut short: ESC O", "\x1bO"},
    {"CutShortParameters", "cut short: parameters", "\x1b[1;5"},
    {"CutShortAMouseReport", "cut short: a mouse report", "\x1b[M "},
    {"CutShortALinuxConsoleFunctionKey", "cut short: a linux console function key", "\x1b[["},
    {"Utf8CharactersSomeWithCodesBelow128",
     "UTF-8 characters, some with code page 437 codes below 128", u8"é€😀←♪☺▓"},
    {"MalformedUtf8", "malformed UTF-8",
     "\x80\xbf\xc0\x8d\xe0\x80\x8d\xed\xa0\x80\xf4\x90\x80\x80\xfe\xff"},
    {"Utf8CutShort", "UTF-8 cut short", "\xe2\x82"},
};

class BadInputAlone : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadInputAlone, IsNotTakenForTheGamesKeysAndTheNextKeyStillCounts) {
    PtySession run(gameLaunch(quietClock()));
    ASSERT_TRUE(run.start()) << run.error();
    ASSERT_TRUE(run.waitIdle()) << run.why();
    const Picture before = Picture::of(run.screen());
    ASSERT_EQ(before.at(startCell.x - 1, startCell.y - 1).glyph, smileyGlyph);
    run.send(GetParam().bytes);
    ASSERT_TRUE(run.waitIdle()) << run.why();
    EXPECT_EQ(before.differences(Picture::of(run.screen())), "");
    // And the key after it still counts.
    run.send(keys::right);
    ASSERT_TRUE(run.waitIdle()) << run.why();
    EXPECT_EQ(run.screen().codePoint(startCell.x, startCell.y - 1), smileyGlyph)
        << run.screen().dump();
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadInputAlone, ::testing::ValuesIn(badInputs),
                         [](const ::testing::TestParamInfo<BadInput>& info) {
                             return std::string(info.param.name);
                         });

// Random bytes, with escape sequences whole and broken among them, in pieces that end between
// two of them. Left out: the bytes the terminal turns into signals (Ctrl+C, Ctrl+Z, Ctrl+\)
// and ESC but at the start of a sequence, since a lone one is the Escape key.
std::vector<std::string> burst(size_t total, uint32_t seed) {
    std::mt19937 random(seed);
    auto anyByte = [&] {
        for (;;) {
            char b = (char)(random() & 0xFF);
            if (b != '\x03' && b != '\x1a' && b != '\x1c' && b != '\x1b') return b;
        }
    };
    const std::string sequenceBytes = "0123456789;:<=>? !$~[ABCDFHKMPQRSZabcdm^";
    std::vector<std::string> pieces(1);
    size_t made = 0;
    while (made < total) {
        std::string token;
        if (random() % 8 == 0 && total - made >= 2) {
            token += '\x1b';
            token += random() % 5 == 0 ? anyByte() : "[O"[random() % 2];
            for (size_t n = random() % 12; n > 0 && made + token.size() < total; --n)
                token +=
                    random() % 4 == 0 ? anyByte() : sequenceBytes[random() % sequenceBytes.size()];
        } else {
            token += anyByte();
        }
        if (pieces.back().size() + token.size() > 512) pieces.emplace_back();
        pieces.back() += token;
        made += token.size();
    }
    return pieces;
}

struct Status {
    int dots = -1;
    int gold = -1;
    long score = -1;
};

// The number a status text shows after its words, where the game prints it; -1 when the screen
// shows other words there.
long numberIn(const VtermScreen& s, const PlacedText& atStartText) {
    // The text as a game that has collected nothing prints it, its number a single 0.
    const std::string words = atStartText.text.substr(0, atStartText.text.size() - 1);
    std::string shown = s.text(atStartText.at.x - 1, atStartText.at.y - 1, (int)words.size() + 5);
    if (shown.compare(0, words.size(), words) != 0 || !isdigit((unsigned char)shown[words.size()]))
        return -1;
    return atol(shown.c_str() + words.size());
}

// The three status texts, rows 1 and 2.
Status statusOn(const VtermScreen& s) {
    const std::vector<PlacedText> texts = statusTexts(atStart);
    Status st;
    st.score = numberIn(s, texts[0]);
    st.dots = (int)numberIn(s, texts[1]);
    st.gold = (int)numberIn(s, texts[2]);
    return st;
}

TEST(BadInput, ARandomBurstLeavesTheGameSoundAndItsMemoryFlat) {
    PtySession run(gameLaunch(quietClock()));
    ASSERT_TRUE(run.start()) << run.error();
    ASSERT_TRUE(run.waitIdle()) << run.why();
    const Memory before = memoryOf(run.pid());
    ASSERT_GT(before.rssKb, 0);

    size_t sent = 0;
    for (const std::string& piece : burst(100000, 20260101)) {
        run.sendWhenTaken(piece);
        sent += piece.size();
    }
    ASSERT_EQ(sent, 100000u);
    ASSERT_TRUE(run.waitIdle(std::chrono::minutes(2))) << run.why();
    const Memory after = memoryOf(run.pid());

    // Down to the bottom row, away from the status texts (through the gold's prompt, should
    // the burst have left the game there), then a key the game ignores: one pass that prints
    // the status texts.
    run.send(std::string(25, 'P') + "x");
    ASSERT_TRUE(run.waitIdle()) << run.why();
    Status st = statusOn(run.screen());
    EXPECT_GE(st.dots, 0) << run.screen().dump();
    EXPECT_LE(st.dots, 3);
    EXPECT_TRUE(st.gold == 0 || st.gold == 1) << run.screen().dump();
    EXPECT_EQ(st.score, 100L * st.dots + 500L * st.gold) << run.screen().dump();

    // A leak of a few bytes a key would be megabytes after 100 000 of them.
    EXPECT_LT(after.hwmKb - before.rssKb, 4096)
        << "VmRSS before " << before.rssKb << " kB, VmHWM after " << after.hwmKb << " kB";
    RecordProperty("status_after_burst", std::to_string(st.dots) + " dots, gold " +
                                             std::to_string(st.gold) + ", score " +
                                             std::to_string(st.score));
    RecordProperty("VmRSS_before_kB", (int)before.rssKb);
    RecordProperty("VmRSS_after_kB", (int)after.rssKb);
    RecordProperty("VmHWM_after_kB", (int)after.hwmKb);

    run.send("\x1b");
    ASSERT_TRUE(run.waitExit()) << run.why();
    EXPECT_EQ(run.describeStatus(), "exit 0");
}

}  // namespace
