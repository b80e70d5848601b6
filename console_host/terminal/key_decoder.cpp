#include "terminal/key_decoder.h"

#include "renderer/cp437.h"
#include "windows_console/key_codes.h"

namespace console_host {

namespace {

const uint8_t escapeByte = 0x1B;

// A two-code key goes in whole or not at all: half of one would pair its prefix with the next
// key's code.
void push(const Codes& codes, KeyQueue& keys) {
    if (codes.count == 2) {
        if (KeyQueue::capacity - keys.size() < 2) return;
        keys.push(codes.first);
        keys.push(codes.second);
    } else if (codes.count == 1) {
        keys.push(codes.first);
    }
}

enum class Modifier : uint8_t { none, shift, alt, ctrl, unsupported };

// xterm's modifier parameter is 1 plus a bit set: Shift 1, Alt 2, Ctrl 4, Meta 8.
Modifier modifierFromParam(int param) {
    static const Modifier byParam[] = {Modifier::none, Modifier::none,        Modifier::shift,
                                       Modifier::alt,  Modifier::unsupported, Modifier::ctrl};
    const int known = sizeof byParam / sizeof byParam[0];
    return param < known ? byParam[param] : Modifier::unsupported;
}

Codes codesFor(Key key, Modifier modifier) {
    for (const KeyCodes& row : keyCodes) {
        if (row.key != key) continue;
        switch (modifier) {
        case Modifier::none:
        case Modifier::shift: return row.plain;
        case Modifier::ctrl: return row.withCtrl;
        case Modifier::alt: return row.withAlt;
        case Modifier::unsupported: return noCodes;
        }
    }
    return noCodes;
}

// Keys named by the final byte of ESC [ ... or ESC O ...; a modifier comes as a parameter.
struct FinalKey {
    uint8_t intro;
    uint8_t final;
    Key key;
    Modifier implied;
};
const FinalKey finalKeys[] = {
    {'[', 'A', Key::up, Modifier::none},
    {'[', 'B', Key::down, Modifier::none},
    {'[', 'C', Key::right, Modifier::none},
    {'[', 'D', Key::left, Modifier::none},
    {'[', 'H', Key::home, Modifier::none},
    {'[', 'F', Key::end, Modifier::none},
    {'[', 'P', Key::f1, Modifier::none},  // with a modifier, xterm sends F1..F4 this way
    {'[', 'Q', Key::f2, Modifier::none},
    {'[', 'R', Key::f3, Modifier::none},
    {'[', 'S', Key::f4, Modifier::none},
    {'[', 'Z', Key::backTab, Modifier::none},
    {'O', 'A', Key::up, Modifier::none},  // application cursor mode
    {'O', 'B', Key::down, Modifier::none},
    {'O', 'C', Key::right, Modifier::none},
    {'O', 'D', Key::left, Modifier::none},
    {'O', 'H', Key::home, Modifier::none},
    {'O', 'F', Key::end, Modifier::none},
    {'O', 'P', Key::f1, Modifier::none},
    {'O', 'Q', Key::f2, Modifier::none},
    {'O', 'R', Key::f3, Modifier::none},
    {'O', 'S', Key::f4, Modifier::none},
    {'O', 'M', Key::keypadEnter, Modifier::none},
    // rxvt names Shift and Ctrl with the arrows by lower-case finals.
    {'[', 'a', Key::up, Modifier::shift},
    {'[', 'b', Key::down, Modifier::shift},
    {'[', 'c', Key::right, Modifier::shift},
    {'[', 'd', Key::left, Modifier::shift},
    {'O', 'a', Key::up, Modifier::ctrl},
    {'O', 'b', Key::down, Modifier::ctrl},
    {'O', 'c', Key::right, Modifier::ctrl},
    {'O', 'd', Key::left, Modifier::ctrl},
};

// Keys named by a number in ESC [ number final.
struct NumberedKey {
    uint8_t number;
    Key key;
};
const NumberedKey numberedKeys[] = {
    {1, Key::home},     {2, Key::insert}, {3, Key::del},  {4, Key::end},  {5, Key::pageUp},
    {6, Key::pageDown}, {7, Key::home},   {8, Key::end},  {11, Key::f1},  {12, Key::f2},
    {13, Key::f3},      {14, Key::f4},    {15, Key::f5},  {17, Key::f6},  {18, Key::f7},
    {19, Key::f8},      {20, Key::f9},    {21, Key::f10}, {23, Key::f11}, {24, Key::f12},
};

// The finals that follow a key number: xterm's '~' takes its modifier as a second parameter,
// rxvt puts Ctrl or Shift in the final itself.
struct NumberedFinal {
    uint8_t final;
    Modifier implied;
};
const NumberedFinal numberedFinals[] = {
    {'~', Modifier::none}, {'^', Modifier::ctrl}, {'$', Modifier::shift}};
const uint8_t rxvtShiftFinal = '$';

// The linux console's F1..F5: ESC [ [ letter.
const Key linuxFunctionKeys[] = {Key::f1, Key::f2, Key::f3, Key::f4, Key::f5};
const int linuxFunctionKeyCount = sizeof linuxFunctionKeys / sizeof linuxFunctionKeys[0];

// Parameters are numbers; one this large names no key, and stopping there keeps it in range.
const uint16_t paramCap = 1000;

// The strings a terminal sends (an answer to a question, a notice it gives unasked) begin with
// ESC and one of these: OSC, DCS, APC, PM, SOS. They end with ST (ESC \) or, as xterm ends
// them too, BEL. The 8-bit forms of these controls are not read: the terminal's bytes are
// UTF-8, where 0x9C and the like are parts of characters.
const uint8_t stringIntros[] = {']', 'P', '_', '^', 'X'};
const uint8_t stringTerminatorFinal = '\\';
const uint8_t bell = 0x07;

bool startsString(uint8_t byte) {
    for (uint8_t intro : stringIntros)
        if (byte == intro) return true;
    return false;
}

// A cursor position report: ESC [ row ; column R.
const uint8_t cursorReportFinal = 'R';

// An X10 mouse report, ESC [ M, carries its button and position as three raw bytes.
const uint8_t mouseReportBytes = 3;

struct Utf8Lead {
    uint8_t first;
    uint8_t last;
    uint8_t valueMask;
    uint8_t continuationBytes;
    uint32_t minCodePoint;
};
const Utf8Lead utf8Leads[] = {
    {0xC2, 0xDF, 0x1F, 1, 0x80},
    {0xE0, 0xEF, 0x0F, 2, 0x800},
    {0xF0, 0xF4, 0x07, 3, 0x10000},
};

bool isContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// A byte between keys. A lone 0 would read as a prefix: Windows gives Ctrl+@ (Ctrl+Space) as
// the two codes 0, 3. Backspace is 8 on Windows, whichever of DEL or BS the terminal sends.
Codes codesForByte(uint8_t byte) {
    if (byte == 0) return function(3);
    if (byte == 0x7F || byte == 0x08) return codesFor(Key::backspace, Modifier::none);
    return single(byte);
}

Modifier combine(Modifier implied, Modifier fromParam) {
    if (implied == Modifier::none) return fromParam;
    return fromParam == Modifier::none ? implied : Modifier::unsupported;
}

}  // namespace

void KeyDecoder::feed(const uint8_t* bytes, size_t count, KeyQueue& keys) {
    for (size_t i = 0; i < count; ++i) decode(bytes[i], keys);
}

bool KeyDecoder::waiting() const { return stage_ != Stage::ground; }

void KeyDecoder::timeout(KeyQueue& keys) {
    if (stage_ == Stage::escape) push(codesFor(Key::escape, Modifier::none), keys);
    stage_ = Stage::ground;
}

void KeyDecoder::expectCursorReport() {
    reportAwaited_ = true;
    reportTaken_ = false;
}

bool KeyDecoder::cursorReport(int* row, int* column) const {
    if (!reportTaken_) return false;
    *row = reportRow_;
    *column = reportColumn_;
    return true;
}

void KeyDecoder::decode(uint8_t byte, KeyQueue& keys) {
    if (utf8Left_ > 0) {
        if (isContinuation(byte)) {
            continueCharacter(byte, keys);
            return;
        }
        utf8Left_ = 0;  // cut short: the character is dropped and this byte starts afresh
    }
    switch (stage_) {
    case Stage::ground: decodeGround(byte, keys); break;
    case Stage::escape: decodeAfterEscape(byte, keys); break;
    case Stage::sequence: decodeInSequence(byte, keys); break;
    case Stage::linuxFunction:
        stage_ = Stage::ground;
        if (byte >= 0x20 && byte <= 0x7E) {
            if (byte >= 'A' && byte < 'A' + linuxFunctionKeyCount)
                push(codesFor(linuxFunctionKeys[byte - 'A'], Modifier::none), keys);
        } else {
            decode(byte, keys);
        }
        break;
    case Stage::string: decodeInString(byte, keys); break;
    case Stage::mouseReport:
        if (byte >= 0x20) {
            if (--rawBytesLeft_ == 0) stage_ = Stage::ground;
        } else {
            stage_ = Stage::ground;
            decode(byte, keys);
        }
        break;
    }
}

void KeyDecoder::decodeGround(uint8_t byte, KeyQueue& keys) {
    if (byte == escapeByte)
        stage_ = Stage::escape;
    else if (byte < 0x80)
        push(codesForByte(byte), keys);
    else
        startCharacter(byte, false);
}

// ESC before a key that starts no sequence is how a terminal sends Alt with that key. Alt
// with a character has no code for _getch here, so the pair is dropped: passing the key on
// alone would make Alt+x an x, passing the ESC on would make it an Escape. Alt with ], P, _,
// ^ or X has the bytes of a string's start: the string then ends where no byte follows within
// the escape delay, so a key typed after a person's pause is a key again.
void KeyDecoder::decodeAfterEscape(uint8_t byte, KeyQueue& keys) {
    if (byte == '[' || byte == 'O') {
        startSequence(byte);
    } else if (startsString(byte)) {
        stage_ = Stage::string;
        stringLength_ = 0;
        stringEscape_ = false;
    } else if (byte == escapeByte) {
        push(codesFor(Key::escape, Modifier::none), keys);  // the first ESC had nothing after it
    } else {
        stage_ = Stage::ground;
        if (byte >= 0x80) startCharacter(byte, true);
    }
}

void KeyDecoder::startSequence(uint8_t intro) {
    stage_ = Stage::sequence;
    intro_ = intro;
    params_[0] = params_[1] = 0;
    paramCount_ = 0;
    keyless_ = false;
}

void KeyDecoder::decodeInSequence(uint8_t byte, KeyQueue& keys) {
    if (byte >= '0' && byte <= '9') {
        if (paramCount_ == 0) paramCount_ = 1;
        if (keyless_) return;
        uint16_t& param = params_[paramCount_ - 1];
        int value = param * 10 + (byte - '0');
        param = value < paramCap ? (uint16_t)value : paramCap;
    } else if (byte == ';') {
        if (paramCount_ == 0) paramCount_ = 1;  // an empty first parameter
        if (paramCount_ < maxParams)
            ++paramCount_;
        else
            keyless_ = true;  // more parameters than a key has; no more state for them
    } else if (byte >= 0x30 && byte <= 0x3F) {
        keyless_ = true;  // ':' sub-parameters, private markers '<' '=' '>' '?': reports, not keys
    } else if (byte == rxvtShiftFinal && intro_ == '[' && paramCount_ == 1 && !keyless_) {
        finishSequence(byte, keys);  // rxvt's Shift form, though '$' is otherwise an intermediate
    } else if (byte >= 0x20 && byte <= 0x2F) {
        keyless_ = true;  // intermediate bytes: no key sequence has them
    } else if (byte >= 0x40 && byte <= 0x7E) {
        finishSequence(byte, keys);
    } else {
        // A control, ESC, DEL or a byte above ASCII cannot continue a sequence: the sequence was
        // cut short and is dropped, and the byte is a new start.
        stage_ = Stage::ground;
        decode(byte, keys);
    }
}

// A string is taken whole, whatever it holds (ESC too, unless a backslash follows it), and
// gives no key. One longer than any a terminal sends is dropped: the byte past it is read
// afresh.
void KeyDecoder::decodeInString(uint8_t byte, KeyQueue& keys) {
    if (++stringLength_ > longestTerminalString) {
        stage_ = Stage::ground;
        decode(byte, keys);
        return;
    }
    bool terminated = byte == bell || (stringEscape_ && byte == stringTerminatorFinal);
    stringEscape_ = byte == escapeByte;
    if (terminated) stage_ = Stage::ground;
}

void KeyDecoder::finishSequence(uint8_t final, KeyQueue& keys) {
    stage_ = Stage::ground;
    if (keyless_) return;
    if (intro_ == '[' && paramCount_ == 0) {
        if (final == '[') {
            stage_ = Stage::linuxFunction;
            return;
        }
        if (final == 'M') {
            stage_ = Stage::mouseReport;
            rawBytesLeft_ = mouseReportBytes;
            return;
        }
    }
    if (reportAwaited_ && intro_ == '[' && final == cursorReportFinal && paramCount_ == 2) {
        reportAwaited_ = false;
        reportTaken_ = true;
        reportRow_ = params_[0];
        reportColumn_ = params_[1];
        return;
    }
    int number = paramCount_ > 0 ? params_[0] : 0;
    int modifierParam = paramCount_ > 1 ? params_[1] : 0;
    if (intro_ == 'O' && paramCount_ == 1) {
        // Older xterms put the modifier alone before an SS3 final: ESC O 5 A.
        modifierParam = number;
        number = 1;
    }
    if (intro_ == '[') {
        for (const NumberedFinal& form : numberedFinals) {
            if (form.final != final) continue;
            for (const NumberedKey& row : numberedKeys) {
                if (row.number != number) continue;
                push(codesFor(row.key, combine(form.implied, modifierFromParam(modifierParam))),
                     keys);
            }
            return;
        }
    }
    if (number > 1) return;  // a letter-named key has no number but 1
    for (const FinalKey& row : finalKeys) {
        if (row.intro != intro_ || row.final != final) continue;
        push(codesFor(row.key, combine(row.implied, modifierFromParam(modifierParam))), keys);
        return;
    }
    // Anything else (focus reports, cursor reports, unknown keys) is consumed and dropped.
}

void KeyDecoder::startCharacter(uint8_t lead, bool dropIt) {
    for (const Utf8Lead& form : utf8Leads) {
        if (lead < form.first || lead > form.last) continue;
        codePoint_ = lead & form.valueMask;
        minCodePoint_ = form.minCodePoint;
        utf8Left_ = form.continuationBytes;
        dropCharacter_ = dropIt;
        return;
    }
    // A continuation byte with no lead, or a byte UTF-8 never uses: dropped.
}

void KeyDecoder::continueCharacter(uint8_t byte, KeyQueue& keys) {
    codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
    if (--utf8Left_ > 0 || dropCharacter_) return;
    if (codePoint_ < minCodePoint_) return;  // overlong: not a character a terminal sends
    int code = cp437FromUnicode(codePoint_);
    // Only the upper half is typed as such: code page 437's pictures for the control codes
    // (an arrow for 27, a note for 13) are glyphs, and the keys that give those codes are the
    // control keys. Alpha's code is the extended-key prefix, which a program could not tell
    // from the start of an arrow.
    if (code >= 0x80 && code != extendedPrefix) keys.push((uint8_t)code);
}

}  // namespace console_host
