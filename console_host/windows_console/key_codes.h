// The codes _getch gives for each key that has no character of its own, as a Windows console
// gives them: a prefix (224, or 0 for the F keys and a few more), then the key's code; with
// Ctrl and with Alt where the key has codes of its own for them. The terminal's key decoder
// reads them from here, and the web page's table of keys is made from the rows that name a
// browser's key (platform/web/key_codes_js.py reads this file).
#ifndef DOTGOLD_CONSOLE_HOST_KEY_CODES_H
#define DOTGOLD_CONSOLE_HOST_KEY_CODES_H

#include <stdint.h>

namespace console_host {

const uint8_t extendedPrefix = 224;
const uint8_t functionPrefix = 0;

// What one key gives to _getch: nothing, one code, or a prefix and a code.
struct Codes {
    uint8_t count;
    uint8_t first;
    uint8_t second;
};
constexpr Codes noCodes = {0, 0, 0};
constexpr Codes single(uint8_t code) { return {1, code, 0}; }
constexpr Codes extended(uint8_t code) { return {2, extendedPrefix, code}; }
constexpr Codes function(uint8_t code) { return {2, functionPrefix, code}; }

enum class Key : uint8_t {
    none,
    up,
    down,
    left,
    right,
    home,
    end,
    pageUp,
    pageDown,
    insert,
    del,
    backTab,
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    keypadEnter,
    enter,
    escape,
    backspace,
};

// The codes of each key, alone and with the modifiers that have codes of their own. Shift
// changes nothing here; Ctrl or Alt where the key has no such codes gives no key at all rather
// than one the program would take for the plain key. pageName: the key's name in a browser
// (KeyboardEvent.key) where the web page gives its codes; the F keys and Tab stay the browser's.
struct KeyCodes {
    Key key;
    const char* pageName;
    Codes plain;
    Codes withCtrl;
    Codes withAlt;
};
// clang-format off
const KeyCodes keyCodes[] = {
    {Key::up,          "ArrowUp",    extended('H'), extended(141), function(152)},
    {Key::down,        "ArrowDown",  extended('P'), extended(145), function(160)},
    {Key::left,        "ArrowLeft",  extended('K'), extended(115), function(155)},
    {Key::right,       "ArrowRight", extended('M'), extended(116), function(157)},
    {Key::home,        "Home",       extended('G'), extended(119), noCodes},
    {Key::end,         "End",        extended('O'), extended(117), noCodes},
    {Key::pageUp,      "PageUp",     extended('I'), extended(132), noCodes},
    {Key::pageDown,    "PageDown",   extended('Q'), extended(118), noCodes},
    {Key::insert,      "Insert",     extended('R'), noCodes,       noCodes},
    {Key::del,         "Delete",     extended('S'), noCodes,       noCodes},
    {Key::backTab,     nullptr,      function(15),  noCodes,       noCodes},
    {Key::f1,          nullptr,      function(59),  noCodes,       noCodes},
    {Key::f2,          nullptr,      function(60),  noCodes,       noCodes},
    {Key::f3,          nullptr,      function(61),  noCodes,       noCodes},
    {Key::f4,          nullptr,      function(62),  noCodes,       noCodes},
    {Key::f5,          nullptr,      function(63),  noCodes,       noCodes},
    {Key::f6,          nullptr,      function(64),  noCodes,       noCodes},
    {Key::f7,          nullptr,      function(65),  noCodes,       noCodes},
    {Key::f8,          nullptr,      function(66),  noCodes,       noCodes},
    {Key::f9,          nullptr,      function(67),  noCodes,       noCodes},
    {Key::f10,         nullptr,      function(68),  noCodes,       noCodes},
    {Key::f11,         nullptr,      extended(133), noCodes,       noCodes},
    {Key::f12,         nullptr,      extended(134), noCodes,       noCodes},
    {Key::keypadEnter, nullptr,      single(13),    noCodes,       noCodes},
    {Key::enter,       "Enter",      single(13),    noCodes,       noCodes},
    {Key::escape,      "Escape",     single(27),    noCodes,       noCodes},
    {Key::backspace,   "Backspace",  single(8),     noCodes,       noCodes},
};
// clang-format on

}  // namespace console_host

#endif
