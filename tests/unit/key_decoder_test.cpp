// The key decoder against tables of terminal input and the _getch codes a Windows console
// program reads for the same keys. Every case is also fed in every split, since the terminal
// hands bytes over in whatever pieces it likes.
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

using console_host::KeyDecoder;
using console_host::KeyQueue;
using Codes = std::vector<int>;

const int X = 224;  // prefix of the keys that Windows reports as extended
const int F = 0;    // prefix of the function keys

// Bytes fed to a decoder, and the codes a program calling _getch after every read has got so far.
struct GetchReader {
    KeyDecoder decoder;
    KeyQueue queue;
    Codes codes;

    void send(const std::string& bytes) {
        decoder.feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), queue);
        drain();
    }
    // No byte comes for a while: the host times a begun sequence out.
    void pause() {
        if (decoder.waiting()) decoder.timeout(queue);
        drain();
    }
    void drain() {
        while (!queue.empty()) codes.push_back(queue.pop());
    }
};

struct Case {
    const char* name;
    std::string input;
    bool pauseAtEnd;  // the input stops there: a begun sequence must be waiting, then times out
    Codes expected;
};

std::string printable(const std::string& bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name << ": " << printable(c.input); }

// Feeds the input cut at the given offsets and checks where the decoder ends up.
Codes decodeCut(const Case& c, const std::vector<size_t>& cuts) {
    GetchReader t;
    size_t from = 0;
    for (size_t cut : cuts) {
        t.send(c.input.substr(from, cut - from));
        from = cut;
    }
    t.send(c.input.substr(from));
    EXPECT_EQ(t.decoder.waiting(), c.pauseAtEnd);
    if (c.pauseAtEnd) t.pause();
    EXPECT_FALSE(t.decoder.waiting());
    return t.codes;
}

class KeyDecoderCase : public testing::TestWithParam<Case> {};

TEST_P(KeyDecoderCase, DecodesAlikeInEverySplit) {
    const Case& c = GetParam();
    SCOPED_TRACE("input " + printable(c.input));
    EXPECT_EQ(decodeCut(c, {}), c.expected) << "fed whole";

    std::vector<size_t> everyByte;
    for (size_t i = 1; i < c.input.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(decodeCut(c, everyByte), c.expected) << "fed byte by byte";

    for (size_t i = 1; i < c.input.size(); ++i)
        EXPECT_EQ(decodeCut(c, {i}), c.expected) << "cut after byte " << i;
}

std::string caseName(const testing::TestParamInfo<Case>& info) { return info.param.name; }

const Case plainBytes[] = {
    {"Printable", "a Z~9", false, {'a', ' ', 'Z', '~', '9'}},
    {"LettersOfTheArrowCodes", "HPKM", false, {'H', 'P', 'K', 'M'}},
    {"EnterIsCarriageReturn", "\r", false, {13}},
    {"OtherControls", "\x01\n\t", false, {1, 10, 9}},
    {"DeleteIsBackspace", "\x7f", false, {8}},
    {"BackspaceIsBackspace", "\b", false, {8}},
    {"CtrlAtIsFunctionKeyThree", std::string(1, '\0'), false, {F, 3}},
};
INSTANTIATE_TEST_SUITE_P(Plain, KeyDecoderCase, testing::ValuesIn(plainBytes), caseName);

const Case keys[] = {
    {"CsiUp", "\033[A", false, {X, 'H'}},
    {"CsiDown", "\033[B", false, {X, 'P'}},
    {"CsiRight", "\033[C", false, {X, 'M'}},
    {"CsiLeft", "\033[D", false, {X, 'K'}},
    {"Ss3Up", "\033OA", false, {X, 'H'}},
    {"Ss3Down", "\033OB", false, {X, 'P'}},
    {"Ss3Right", "\033OC", false, {X, 'M'}},
    {"Ss3Left", "\033OD", false, {X, 'K'}},
    {"ArrowsInARow", "\033[A\033OBx\033[D", false, {X, 'H', X, 'P', 'x', X, 'K'}},
    {"CsiHome", "\033[H", false, {X, 71}},
    {"CsiEnd", "\033[F", false, {X, 79}},
    {"Ss3Home", "\033OH", false, {X, 71}},
    {"Ss3End", "\033OF", false, {X, 79}},
    {"TildeHome", "\033[1~", false, {X, 71}},
    {"RxvtHome", "\033[7~", false, {X, 71}},
    {"TildeEnd", "\033[4~", false, {X, 79}},
    {"RxvtEnd", "\033[8~", false, {X, 79}},
    {"Insert", "\033[2~", false, {X, 82}},
    {"Delete", "\033[3~", false, {X, 83}},
    {"PageUp", "\033[5~", false, {X, 73}},
    {"PageDown", "\033[6~", false, {X, 81}},
    {"ShiftTab", "\033[Z", false, {F, 15}},
    {"Ss3F1", "\033OP", false, {F, 59}},
    {"Ss3F2", "\033OQ", false, {F, 60}},
    {"Ss3F3", "\033OR", false, {F, 61}},
    {"Ss3F4", "\033OS", false, {F, 62}},
    {"TildeF1", "\033[11~", false, {F, 59}},
    {"TildeF2", "\033[12~", false, {F, 60}},
    {"TildeF3", "\033[13~", false, {F, 61}},
    {"TildeF4", "\033[14~", false, {F, 62}},
    {"TildeF5", "\033[15~", false, {F, 63}},
    {"TildeF6", "\033[17~", false, {F, 64}},
    {"TildeF7", "\033[18~", false, {F, 65}},
    {"TildeF8", "\033[19~", false, {F, 66}},
    {"TildeF9", "\033[20~", false, {F, 67}},
    {"TildeF10", "\033[21~", false, {F, 68}},
    {"F11", "\033[23~", false, {X, 133}},
    {"F12", "\033[24~", false, {X, 134}},
    {"LinuxF1", "\033[[A", false, {F, 59}},
    {"LinuxF2", "\033[[B", false, {F, 60}},
    {"LinuxF3", "\033[[C", false, {F, 61}},
    {"LinuxF4", "\033[[D", false, {F, 62}},
    {"LinuxF5", "\033[[E", false, {F, 63}},
    {"KeypadEnter", "\033OM", false, {13}},
};
INSTANTIATE_TEST_SUITE_P(Keys, KeyDecoderCase, testing::ValuesIn(keys), caseName);

const Case modifiedKeys[] = {
    {"ShiftUp", "\033[1;2A", false, {X, 'H'}},
    {"ShiftF1", "\033[1;2P", false, {F, 59}},
    {"ShiftF5", "\033[15;2~", false, {F, 63}},
    {"ShiftInsert", "\033[2;2~", false, {X, 82}},
    {"CtrlUp", "\033[1;5A", false, {X, 141}},
    {"CtrlDown", "\033[1;5B", false, {X, 145}},
    {"CtrlRight", "\033[1;5C", false, {X, 116}},
    {"CtrlLeft", "\033[1;5D", false, {X, 115}},
    {"CtrlHome", "\033[1;5H", false, {X, 119}},
    {"CtrlEnd", "\033[1;5F", false, {X, 117}},
    {"CtrlHomeTilde", "\033[1;5~", false, {X, 119}},
    {"CtrlPageUp", "\033[5;5~", false, {X, 132}},
    {"CtrlPageDown", "\033[6;5~", false, {X, 118}},
    {"AltUp", "\033[1;3A", false, {F, 152}},
    {"AltDown", "\033[1;3B", false, {F, 160}},
    {"AltRight", "\033[1;3C", false, {F, 157}},
    {"AltLeft", "\033[1;3D", false, {F, 155}},
    {"Ss3ModifierAlone", "\033O5A", false, {X, 141}},
    {"Ss3ShiftF1", "\033O2P", false, {F, 59}},
    {"RxvtShiftUp", "\033[a", false, {X, 'H'}},
    {"RxvtCtrlUp", "\033Oa", false, {X, 141}},
    {"RxvtCtrlLeft", "\033Od", false, {X, 115}},
    {"RxvtCtrlPageUp", "\033[5^", false, {X, 132}},
    {"RxvtShiftHomeEndsAtDollar", "\033[7$x", false, {X, 71, 'x'}},
    // Combinations with no code of their own give nothing, and the next key is its own.
    {"CtrlShiftUp", "\033[1;6Ax", false, {'x'}},
    {"ShiftAltUp", "\033[1;4A", false, {}},
    {"MetaUp", "\033[1;9A", false, {}},
    {"CtrlF1", "\033[1;5P", false, {}},
    {"CtrlF5", "\033[15;5~", false, {}},
    {"CtrlDelete", "\033[3;5~x", false, {'x'}},
    {"AltHome", "\033[1;3H", false, {}},
    {"AltPageUp", "\033[5;3~", false, {}},
    {"RxvtCtrlShiftPageUp", "\033[5@", false, {}},
    {"RxvtCtrlWithModifierToo", "\033[5;2^", false, {}},
    {"ModifierThatWrapsToCtrl", "\033[1;65541A", false, {}},
};
INSTANTIATE_TEST_SUITE_P(Modified, KeyDecoderCase, testing::ValuesIn(modifiedKeys), caseName);

// A key named by its letter has no number but 1 (or none): another number before the same
// letter is a cursor movement or a report, never the key, whatever the modifier after it.
const Case numberedLetterFinals[] = {
    {"UpWithNumberOne", "\033[1Ax", false, {X, 'H', 'x'}},
    {"UpWithNumberTwo", "\033[2Ax", false, {'x'}},
    {"DownWithNumberThree", "\033[3B", false, {}},
    {"RightWithNumberTen", "\033[10C", false, {}},
    {"LeftWithLargeNumber", "\033[99D", false, {}},
    {"HomeWithNumberTwo", "\033[2H", false, {}},
    {"EndWithNumberTwo", "\033[2F", false, {}},
    {"F1WithNumberTwo", "\033[2P", false, {}},
    {"BackTabWithNumberTwo", "\033[2Z", false, {}},
    {"UpWithNumberTwoAndShift", "\033[2;2A", false, {}},
    {"UpWithNumberTwoAndCtrl", "\033[2;5A", false, {}},
    {"NumberTwoThenAnArrow", "\033[2A\033[B", false, {X, 'P'}},
};
INSTANTIATE_TEST_SUITE_P(NumberedLetters, KeyDecoderCase, testing::ValuesIn(numberedLetterFinals),
                         caseName);

const Case droppedSequences[] = {
    {"FocusIn", "\033[Ix", false, {'x'}},
    {"FocusOut", "\033[O", false, {}},
    {"PasteStart", "\033[200~", false, {}},
    {"PasteEnd", "\033[201~", false, {}},
    {"SgrMouse", "\033[<0;10;5Mx", false, {'x'}},
    {"X10Mouse", "\033[M !!x", false, {'x'}},
    {"X10MouseFarOut", "\033[M\xe0\xc3\xa9x", false, {'x'}},
    {"CursorReport", "\033[12;40R", false, {}},
    {"DeviceAttributes", "\033[?1;2c", false, {}},
    {"UnknownNumber", "\033[99~", false, {}},
    {"NumberThatWrapsToHome", "\033[65537~", false, {}},
    {"UnknownFinal", "\033[1;5X", false, {}},
    {"KeypadCentre", "\033[E", false, {}},
    {"UnknownSs3", "\033Ox", false, {}},
    {"ThreeParameters", "\033[27;5;13~", false, {}},
    {"KittyKey", "\033[13;2u", false, {}},
    {"Intermediate", "\033[2 Ax", false, {'x'}},
    {"ThousandsOfDigits", "\033[" + std::string(4000, '1') + "Ax", false, {'x'}},
    {"ThousandsOfSeparators", "\033[" + std::string(4000, ';') + "5A", false, {}},
    // A byte that cannot continue a sequence ends it and is decoded afresh.
    {"CutByEnter", "\033[1;\r", false, {13}},
    {"CutByEscape", "\033[1\033[A", false, {X, 'H'}},
    {"Ss3CutByDelete", "\033O\x7f", false, {8}},
    {"CutByCharacter", "\033[\xc3\xa9", false, {130}},
    {"LinuxCutByEnter", "\033[[\r", false, {13}},
    {"MouseCutByEnter", "\033[M \r", false, {13}},
};
INSTANTIATE_TEST_SUITE_P(Dropped, KeyDecoderCase, testing::ValuesIn(droppedSequences), caseName);

// A terminal's strings are one input each, whatever they hold, and give no key; the key after
// one is its own. The first five are what terminals send: a colour, their name and version, a
// graphics acknowledgement, a title with a carriage return in it, and ESC inside a string.
// The longest string taken whole is 4096 bytes after its start, its end included (written out
// here, not taken from the decoder: a shorter limit would drop what terminals may send); its
// text is one byte short of that, for its BEL. Each string is counted on its own, so strings
// in a row may total more.
const std::string longestText(4095, 'M');
const Case strings[] = {
    {"OscColourEndedBySt", "\033]10;rgb:MMMM/HHHH/PPPP\033\\x", false, {'x'}},
    {"DcsVersionEndedBySt", "\033P>|XTerm(MPH)\033\\x", false, {'x'}},
    {"ApcGraphicsEndedBySt", "\033_Gi=1;OK\033\\x", false, {'x'}},
    {"OscTitleWithReturnEndedByBel", "\033]0;a\rb\x07x", false, {'x'}},
    {"DcsWithEscapesInside", "\033Pfoo\033\033bar\033\\x", false, {'x'}},
    {"PmEndedBySt", "\033^KM\033\\x", false, {'x'}},
    {"SosEndedByBel", "\033XPK\x07x", false, {'x'}},
    {"SequencesInside", "\033P\033[A\033OB\r\033\\\033[D", false, {X, 'K'}},
    // The string's text is UTF-8: 0x9C there is part of a character, not an 8-bit ST.
    {"Utf8Inside", "\033]0;\xc4\x9c\xe2\x9c\x93\x07x", false, {'x'}},
    {"StringsInARow", "\033]1;a\x07\033]2;b\033\\\033Pc\033\\x", false, {'x'}},
    {"AsLongAsTheLongestTaken", "\033]" + longestText + "\x07x", false, {'x'}},
    {"LongerThanTheLongestDropped", "\033]" + longestText + "M\rx", false, {13, 'x'}},
    {"TheLongestThenAnother", "\033]" + longestText + "\x07\033Pab\033\\x", false, {'x'}},
    // Only ESC before it makes a backslash the string's end.
    {"BackslashAloneEndsNoString", "\033]0;a\\b\x07x", false, {'x'}},
    {"BackslashOneByteAfterEscapeEndsNoString", "\033Pa\033b\\c\033\\x", false, {'x'}},
    {"NeverEnded", "\033]0;no end", true, {}},
    {"NeverEndedButForItsEscape", "\033Pabc\033", true, {}},
};
INSTANTIATE_TEST_SUITE_P(Strings, KeyDecoderCase, testing::ValuesIn(strings), caseName);

const Case escapes[] = {
    {"LoneEscape", "\033", true, {27}},
    {"EscapeEscape", "\033\033", true, {27, 27}},
    {"EscapeThenArrow", "\033\033[A", false, {27, X, 'H'}},
    {"AltLetter", "\033xy", false, {'y'}},
    {"AltEnter", "\033\r", false, {}},
    {"AltBackspace", "\033\x7f", false, {}},
    {"AltCharacter",
     "\033\xc3\xa9"
     "a",
     false,
     {'a'}},
    {"CutShortCsi", "\033[", true, {}},
    {"CutShortParameters", "\033[1;", true, {}},
    {"CutShortSs3", "\033O", true, {}},
    {"CutShortLinux", "\033[[", true, {}},
    {"CutShortMouse", "\033[M ", true, {}},
};
INSTANTIATE_TEST_SUITE_P(Escape, KeyDecoderCase, testing::ValuesIn(escapes), caseName);

const Case characters[] = {
    {"EAcute", "\xc3\xa9", false, {130}},
    {"UUmlaut", "\xc3\xbc", false, {129}},
    {"LightShade", "\xe2\x96\x91", false, {176}},
    {"DarkShade", "\xe2\x96\x93", false, {178}},
    {"NoBreakSpace", "\xc2\xa0", false, {255}},
    {"NotInTheCodePage", "\xe2\x82\xac", false, {}},
    {"FourBytes", "\xf0\x9f\x98\x80", false, {}},
    {"AlphaIsNoPrefix", "\xce\xb1", false, {}},
    {"ArrowGlyphIsNoEscape", "\xe2\x86\x90", false, {}},
    {"SmileGlyphIsNoControl", "\xe2\x98\xba", false, {}},
    {"StrayContinuation", "\xa9", false, {}},
    {"LeadThenAscii",
     "\xc3"
     "a",
     false,
     {'a'}},
    {"LeadThenArrow", "\xc3\033[A", false, {X, 'H'}},
    {"TruncatedThreeBytes", "\xe2\x96x", false, {'x'}},
    {"OverlongTwoBytes", "\xc0\xa9", false, {}},
    {"OverlongThreeBytes", "\xe0\x83\xa9", false, {}},
    {"Surrogate", "\xed\xa0\x80", false, {}},
    {"BeyondUnicode", "\xf4\x90\x80\x80", false, {}},
    {"NeverALead", "\xff\xfe", false, {}},
};
INSTANTIATE_TEST_SUITE_P(Utf8, KeyDecoderCase, testing::ValuesIn(characters), caseName);

TEST(KeyDecoder, LoneEscapeWaitsForThePause) {
    GetchReader t;
    EXPECT_FALSE(t.decoder.waiting());
    t.send("\033");
    EXPECT_TRUE(t.decoder.waiting());
    EXPECT_EQ(t.codes, Codes{});
    t.pause();
    EXPECT_EQ(t.codes, Codes{27});
    t.decoder.timeout(t.queue);  // a stray timeout once settled gives nothing
    t.drain();
    EXPECT_EQ(t.codes, Codes{27});
}

// A cursor position report asked for is taken out of the input, whatever keys come around it
// and in whatever split; only the one asked for: the next of that form is a key again.
struct ReportCase {
    const char* name;
    std::string input;
    Codes expected;
    int row, column;  // 0: no report taken
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.name << ": " << printable(c.input); }

const ReportCase reports[] = {
    {"Alone", "\033[12;40R", {}, 12, 40},
    {"ShapedAsShiftF3", "\033[1;2R", {}, 1, 2},
    {"KeysAround", "a\033[A\033[24;80R\rb", {'a', X, 'H', 13, 'b'}, 24, 80},
    {"OnlyTheFirst", "\033[5;3R\033[1;2R", {F, 61}, 5, 3},
    {"PrivateFormIsNotIt", "\033[?5;3R", {}, 0, 0},
    // F3 with its number alone has no column: a key, not the answer.
    {"F3WithItsNumberIsNotIt", "\033[1R\033[7;2R", {F, 61}, 7, 2},
    {"NoneCame", "\033[1;2A\033[3~", {X, 'H', X, 'S'}, 0, 0},
};

class CursorReport : public testing::TestWithParam<ReportCase> {};

TEST_P(CursorReport, IsTakenApartFromTheKeysInEverySplit) {
    const ReportCase& c = GetParam();
    for (size_t cut = 0; cut < c.input.size(); ++cut) {
        SCOPED_TRACE("cut after byte " + std::to_string(cut));
        GetchReader t;
        t.decoder.expectCursorReport();
        t.send(c.input.substr(0, cut));
        t.send(c.input.substr(cut));
        EXPECT_EQ(t.codes, c.expected);
        int row = 0, column = 0;
        EXPECT_EQ(t.decoder.cursorReport(&row, &column), c.row != 0);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(column, c.column);
    }
}

INSTANTIATE_TEST_SUITE_P(Reports, CursorReport, testing::ValuesIn(reports),
                         [](const testing::TestParamInfo<ReportCase>& info) {
                             return info.param.name;
                         });

TEST(KeyDecoder, CursorReportNotAskedForIsShiftF3OrNothing) {
    GetchReader t;
    t.send("\033[1;2R\033[12;40R");
    EXPECT_EQ(t.codes, (Codes{F, 61}));
    int row, column;
    EXPECT_FALSE(t.decoder.cursorReport(&row, &column));
}

// Input in parts with a pause after each but the last: what came before a pause is settled
// and the bytes after it start afresh.
struct PausedCase {
    const char* name;
    std::vector<std::string> parts;
    Codes expected;
};

void PrintTo(const PausedCase& c, std::ostream* os) {
    *os << c.name << ":";
    for (const std::string& part : c.parts) *os << " " << printable(part);
}

class PausedInput : public testing::TestWithParam<PausedCase> {};

TEST_P(PausedInput, BytesAfterAPauseStartAfresh) {
    const PausedCase& c = GetParam();
    for (bool byteByByte : {false, true}) {
        GetchReader t;
        for (size_t i = 0; i < c.parts.size(); ++i) {
            if (i > 0) t.pause();
            if (byteByByte) {
                for (char b : c.parts[i]) t.send(std::string(1, b));
            } else {
                t.send(c.parts[i]);
            }
        }
        EXPECT_FALSE(t.decoder.waiting());
        EXPECT_EQ(t.codes, c.expected) << (byteByByte ? "byte by byte" : "parts whole");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pauses, PausedInput,
    testing::Values(PausedCase{"EscapeThenALetter", {"\033", "x"}, {27, 'x'}},
                    PausedCase{"EscapeThenTheRestOfAnArrow", {"\033", "[A"}, {27, '[', 'A'}},
                    PausedCase{"CutShortCsiThenItsFinal", {"\033[", "A"}, {'A'}},
                    PausedCase{"CutShortParametersThenTheRest", {"\033[1;", "5A"}, {'5', 'A'}},
                    PausedCase{"CutShortSs3ThenItsFinal", {"\033O", "A"}, {'A'}},
                    PausedCase{"PauseWithNothingBegun", {"a", "b"}, {'a', 'b'}},
                    // Alt+] or Alt+P, then a key typed after a pause.
                    PausedCase{"StringCutShortThenAKey", {"\033]0;tit", "x"}, {'x'}},
                    PausedCase{"AltPThenAKey", {"\033P", "\033[C"}, {X, 'M'}}),
    [](const testing::TestParamInfo<PausedCase>& info) { return std::string(info.param.name); });

// A key whose codes do not all fit in the queue is dropped whole; what fits still goes in.
struct QueueCase {
    const char* name;
    size_t waitingBefore;
    std::string input;
    Codes added;
};

void PrintTo(const QueueCase& c, std::ostream* os) {
    *os << c.name << ": " << printable(c.input) << " with " << c.waitingBefore << " waiting";
}

class FullQueue : public testing::TestWithParam<QueueCase> {};

TEST_P(FullQueue, NeverTakesHalfAKey) {
    const QueueCase& c = GetParam();
    KeyDecoder decoder;
    KeyQueue queue;
    for (size_t i = 0; i < c.waitingBefore; ++i) queue.push('.');
    decoder.feed(reinterpret_cast<const uint8_t*>(c.input.data()), c.input.size(), queue);
    Codes expected(c.waitingBefore, '.');
    expected.insert(expected.end(), c.added.begin(), c.added.end());
    Codes got;
    while (!queue.empty()) got.push_back(queue.pop());
    EXPECT_EQ(got, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Queue, FullQueue,
    testing::Values(
        QueueCase{"ArrowWithRoomForOneCode", KeyQueue::capacity - 1, "\033[A", {}},
        QueueCase{"ArrowWithRoomForTwoCodes", KeyQueue::capacity - 2, "\033[A", {X, 'H'}},
        QueueCase{"LetterAfterAnArrowThatDidNotFit", KeyQueue::capacity - 1, "\033[Aa", {'a'}},
        QueueCase{
            "FunctionKeyWithRoomForOneCode", KeyQueue::capacity - 1, std::string(1, '\0'), {}},
        QueueCase{"LetterIntoAFullQueue", KeyQueue::capacity, "a", {}}),
    [](const testing::TestParamInfo<QueueCase>& info) { return std::string(info.param.name); });

// True when input[at] is one of finals and ends something shaped like a key's sequence: ESC,
// one of intros, parameters, the final.
bool endsKeyShape(const std::string& input, size_t at, const std::string& intros,
                  const std::string& finals) {
    if (finals.find(input[at]) == std::string::npos) return false;
    size_t i = at;
    while (i > 0 && ((input[i - 1] >= '0' && input[i - 1] <= '9') || input[i - 1] == ';')) --i;
    return i >= 2 && intros.find(input[i - 1]) != std::string::npos && input[i - 2] == '\033';
}

struct Tally {
    size_t arrows = 0, otherPairs = 0, escapes = 0, characters = 0, ascii = 0;
};

// The keys that one step gave, the step being input[at] fed or a pause after it: whole keys
// of known codes, each from a byte that can end it. Empty when they are; else what is wrong.
std::string checkStep(const std::string& input, size_t at, bool pause, const Codes& step,
                      Tally& tally) {
    static const std::set<int> extendedCodes = {71,  72,  73,  75,  77,  79,  80,  81,  82,  83,
                                                115, 116, 117, 118, 119, 132, 133, 134, 141, 145};
    static const std::set<int> functionCodes = {3,  15, 59, 60, 61,  62,  63,  64,
                                                65, 66, 67, 68, 152, 155, 157, 160};
    const uint8_t byte = static_cast<uint8_t>(input[at]);
    const bool afterEscape = at > 0 && input[at - 1] == '\033';
    if (pause) {
        // A pause settles a lone ESC as Escape and drops anything else begun.
        if (step.empty() || (step == Codes{27} && byte == 0x1B)) {
            tally.escapes += step.size();
            return "";
        }
        return "a pause gave something other than one Escape after an ESC";
    }
    for (size_t i = 0; i < step.size(); ++i) {
        int code = step[i];
        if (code == X || code == F) {
            if (i + 1 == step.size()) return "a prefix with no code after it";
            int second = step[++i];
            const std::set<int>& known = code == X ? extendedCodes : functionCodes;
            if (!known.count(second)) return "an unknown second code " + std::to_string(second);
            bool arrow = code == X &&
                         std::string("HPKM").find(static_cast<char>(second)) != std::string::npos;
            if (arrow && !endsKeyShape(input, at, "[O", "ABCDabcd"))
                return "an arrow from no arrow's bytes";
            ++(arrow ? tally.arrows : tally.otherPairs);
        } else if (code == 27) {
            if (byte != 0x1B || !afterEscape) return "an Escape not from ESC ESC";
            ++tally.escapes;
        } else if (code >= 0x80) {
            if ((byte & 0xC0) != 0x80) return "a character ended by no continuation byte";
            ++tally.characters;
        } else {
            bool fromByte = code == byte || (code == 8 && byte == 0x7F) ||
                            (code == 13 && endsKeyShape(input, at, "O", "M"));
            if (!fromByte || code == 0x7F)
                return "code " + std::to_string(code) + " from byte " + std::to_string(byte);
            ++tally.ascii;
        }
    }
    return "";
}

TEST(KeyDecoder, RandomInputGivesOnlyWholeKnownKeys) {
    // Pieces that make sequences, begun, whole and broken, among random bytes.
    const std::vector<std::string> pieces = {
        "\033", "\033[", "\033O",    "\033[1;",  "[",     "O",     "1",
        "2",    "3",     "5",        ";",        "~",     "A",     "B",
        "C",    "D",     "H",        "M",        "P",     "a",     "^",
        "$",    "<",     "?",        " ",        "\r",    "\x7f",  std::string(1, '\0'),
        "\xc3", "\xa9",  "\xe2\x96", "\xce\xb1", "\033]", "\033P", "\033\\",
        "\x07"};
    std::mt19937 random(20240601);
    std::string input;
    while (input.size() < 200000) {
        uint32_t pick = random() % (2 * pieces.size());
        if (pick < pieces.size())
            input += pieces[pick];
        else
            input += static_cast<char>(random() % 256);
    }
    // Cut into pieces of 1 to 64 bytes, with a pause after some of them.
    std::vector<size_t> cuts;
    std::set<size_t> pauses;
    for (size_t at = 0; at < input.size();) {
        at = std::min(input.size(), at + 1 + random() % 64);
        cuts.push_back(at);
        if (random() % 8 == 0) pauses.insert(at);
    }

    GetchReader byteByByte;
    Tally tally;
    std::string fault;
    for (size_t i = 0; i < input.size() && fault.empty(); ++i) {
        for (bool pause : {false, true}) {
            if (pause && !pauses.count(i + 1)) continue;
            size_t before = byteByByte.codes.size();
            if (pause)
                byteByByte.pause();
            else
                byteByByte.send(input.substr(i, 1));
            Codes step(byteByByte.codes.begin() + before, byteByByte.codes.end());
            fault = checkStep(input, i, pause, step, tally);
            if (!fault.empty()) {
                fault += " at byte " + std::to_string(i) + (pause ? " (pause)" : "") + " after " +
                         printable(input.substr(i < 12 ? 0 : i - 11, 12));
                break;
            }
        }
    }
    EXPECT_EQ(fault, "");
    // The input is rich enough for each check to have been put to the test.
    EXPECT_GT(tally.arrows, 0u);
    EXPECT_GT(tally.otherPairs, 0u);
    EXPECT_GT(tally.escapes, 0u);
    EXPECT_GT(tally.characters, 0u);

    GetchReader inPieces;
    size_t from = 0;
    for (size_t cut : cuts) {
        inPieces.send(input.substr(from, cut - from));
        if (pauses.count(cut)) inPieces.pause();
        from = cut;
    }
    EXPECT_EQ(inPieces.codes, byteByByte.codes);
    // How rich the input was, for the test's record (the XML report), not for its output.
    RecordProperty("input_bytes", std::to_string(input.size()));
    RecordProperty("arrows", std::to_string(tally.arrows));
    RecordProperty("other_two_code_keys", std::to_string(tally.otherPairs));
    RecordProperty("escapes", std::to_string(tally.escapes));
    RecordProperty("characters", std::to_string(tally.characters));
    RecordProperty("ascii_keys", std::to_string(tally.ascii));
}

}  // namespace
