#include "keys/key_tables.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "keys/pc_keys.hpp"

namespace doomtools::picbatch {
namespace {

constexpr Key ext(KeyCode code) {
    return Key::extended(code);
}
constexpr Key none = Key::ignored();
constexpr Key pauseKey = Key::control(ControlKey::pauseKey);
constexpr Key breakKey = Key::control(ControlKey::breakKey);
constexpr Key echoKey = Key::control(ControlKey::printerEchoKey);

struct PcKey {
    NamedKey key;
    Key plain, shift, ctrl, alt;
};

// number counts from 1, as the keys are labelled.
constexpr PcKey functionKey(NamedKey key, std::size_t number) {
    const pc::FunctionKeyCodes& codes = pc::functionKeys[number - 1];
    return {key, ext(codes.plain), ext(codes.shift), ext(codes.ctrl), ext(codes.alt)};
}

// Shift on the grey keys gives their plain code; the combinations the program's key set leaves
// out (Ctrl-Up, Alt-Home, Ctrl-Ins, ...) are ignored. Pause with Ctrl is Break; PrtSc reaches
// the program only with Ctrl, as the echo toggle.
constexpr std::array pcKeys = {
    PcKey{NamedKey::up, ext(pc::up), ext(pc::up), none, none},
    PcKey{NamedKey::down, ext(pc::down), ext(pc::down), none, none},
    PcKey{NamedKey::left, ext(pc::left), ext(pc::left), ext(pc::ctrlLeft), none},
    PcKey{NamedKey::right, ext(pc::right), ext(pc::right), ext(pc::ctrlRight), none},
    PcKey{NamedKey::home, ext(pc::home), ext(pc::home), ext(pc::ctrlHome), none},
    PcKey{NamedKey::end, ext(pc::end), ext(pc::end), ext(pc::ctrlEnd), none},
    PcKey{NamedKey::pageUp, ext(pc::pageUp), ext(pc::pageUp), ext(pc::ctrlPageUp), none},
    PcKey{NamedKey::pageDown, ext(pc::pageDown), ext(pc::pageDown), ext(pc::ctrlPageDown), none},
    PcKey{NamedKey::insert, ext(pc::insert), ext(pc::insert), none, none},
    PcKey{NamedKey::del, ext(pc::del), ext(pc::del), none, none},
    functionKey(NamedKey::f1, 1),
    functionKey(NamedKey::f2, 2),
    functionKey(NamedKey::f3, 3),
    functionKey(NamedKey::f4, 4),
    functionKey(NamedKey::f5, 5),
    functionKey(NamedKey::f6, 6),
    functionKey(NamedKey::f7, 7),
    functionKey(NamedKey::f8, 8),
    functionKey(NamedKey::f9, 9),
    functionKey(NamedKey::f10, 10),
    functionKey(NamedKey::f11, 11),
    functionKey(NamedKey::f12, 12),
    PcKey{NamedKey::backTab, ext(pc::backTab), ext(pc::backTab), none, none},
    PcKey{NamedKey::pause, pauseKey, pauseKey, breakKey, none},
    PcKey{NamedKey::printScreen, none, none, echoKey, none},
};

struct FinalKey {
    char final;
    NamedKeyPress press;
};

// The Linux console's Pause key sends ESC [ P. Its F1 is ESC [ [ A and other terminals send F1
// as ESC O P or, modified, ESC [ 1 ; m P, so the bare form is taken as Pause. st's Delete,
// while its keypad is in normal mode, is the same bytes: its own table below comes first.
constexpr std::array bareCsiKeys = {
    FinalKey{'P', {NamedKey::pause}},
};

struct OwnCsiKey {
    TerminalKind kind;
    std::string_view body;
    char final;
    NamedKeyPress press;
};

// st with the keypad in its normal mode sends some editing keys as the editing functions they
// stand for (its config.def.h, "appkey" -1): Delete is DCH, Insert is IRM set, and so on.
constexpr std::array ownCsiKeys = {
    OwnCsiKey{TerminalKind::st, "", 'P', {NamedKey::del}},
    OwnCsiKey{TerminalKind::st, "2", 'K', {NamedKey::del, shiftModifier}},
    OwnCsiKey{TerminalKind::st, "", 'M', {NamedKey::del, ctrlModifier}},
    OwnCsiKey{TerminalKind::st, "4", 'h', {NamedKey::insert}},
    OwnCsiKey{TerminalKind::st, "4", 'l', {NamedKey::insert, shiftModifier}},
    OwnCsiKey{TerminalKind::st, "", 'L', {NamedKey::insert, ctrlModifier}},
    OwnCsiKey{TerminalKind::st, "2", 'J', {NamedKey::home, shiftModifier}},
    OwnCsiKey{TerminalKind::st, "", 'J', {NamedKey::end, ctrlModifier}},
    OwnCsiKey{TerminalKind::st, "", 'K', {NamedKey::end, shiftModifier}},
};

// xterm, tmux and libvterm style; rxvt spells Shift with the arrows as lower-case finals.
constexpr std::array csiLetterKeys = {
    FinalKey{'A', {NamedKey::up}},
    FinalKey{'B', {NamedKey::down}},
    FinalKey{'C', {NamedKey::right}},
    FinalKey{'D', {NamedKey::left}},
    FinalKey{'H', {NamedKey::home}},
    FinalKey{'F', {NamedKey::end}},
    FinalKey{'P', {NamedKey::f1}},
    FinalKey{'Q', {NamedKey::f2}},
    FinalKey{'R', {NamedKey::f3}},
    FinalKey{'S', {NamedKey::f4}},
    FinalKey{'Z', {NamedKey::backTab}},
    FinalKey{'a', {NamedKey::up, shiftModifier}},
    FinalKey{'b', {NamedKey::down, shiftModifier}},
    FinalKey{'c', {NamedKey::right, shiftModifier}},
    FinalKey{'d', {NamedKey::left, shiftModifier}},
};

// Cursor keys in application mode and F1-F4; rxvt spells Ctrl with the arrows in lower case.
constexpr std::array ss3Keys = {
    FinalKey{'A', {NamedKey::up}},
    FinalKey{'B', {NamedKey::down}},
    FinalKey{'C', {NamedKey::right}},
    FinalKey{'D', {NamedKey::left}},
    FinalKey{'H', {NamedKey::home}},
    FinalKey{'F', {NamedKey::end}},
    FinalKey{'P', {NamedKey::f1}},
    FinalKey{'Q', {NamedKey::f2}},
    FinalKey{'R', {NamedKey::f3}},
    FinalKey{'S', {NamedKey::f4}},
    FinalKey{'a', {NamedKey::up, ctrlModifier}},
    FinalKey{'b', {NamedKey::down, ctrlModifier}},
    FinalKey{'c', {NamedKey::right, ctrlModifier}},
    FinalKey{'d', {NamedKey::left, ctrlModifier}},
};

struct KeypadKey {
    char final;
    Key vt100;       // the key as the VT100 keypad labels it
    Key numLockOff;  // the PC key at that place of the keypad with Num Lock off
};

// The keypad in application mode. rxvt and st send these for the keypad's keys with Num Lock
// off (with it on, their keypad sends digits), which on the PC are the editing keys and
// arrows; elsewhere they are the VT100 keypad's own characters.
constexpr std::array keypadKeys = {
    KeypadKey{'M', Key::character('\r'), Key::character('\r')},
    KeypadKey{'X', Key::character('='), Key::character('=')},
    KeypadKey{'j', Key::character('*'), Key::character('*')},
    KeypadKey{'k', Key::character('+'), Key::character('+')},
    KeypadKey{'l', Key::character(','), Key::character(',')},
    KeypadKey{'m', Key::character('-'), Key::character('-')},
    KeypadKey{'n', Key::character('.'), ext(pc::del)},
    KeypadKey{'o', Key::character('/'), Key::character('/')},
    KeypadKey{'p', Key::character('0'), ext(pc::insert)},
    KeypadKey{'q', Key::character('1'), ext(pc::end)},
    KeypadKey{'r', Key::character('2'), ext(pc::down)},
    KeypadKey{'s', Key::character('3'), ext(pc::pageDown)},
    KeypadKey{'t', Key::character('4'), ext(pc::left)},
    KeypadKey{'u', Key::character('5'), none},
    KeypadKey{'v', Key::character('6'), ext(pc::right)},
    KeypadKey{'w', Key::character('7'), ext(pc::home)},
    KeypadKey{'x', Key::character('8'), ext(pc::up)},
    KeypadKey{'y', Key::character('9'), ext(pc::pageUp)},
};

// The Linux console's F1-F5.
constexpr std::array linuxConsoleKeys = {
    FinalKey{'A', {NamedKey::f1}}, FinalKey{'B', {NamedKey::f2}}, FinalKey{'C', {NamedKey::f3}},
    FinalKey{'D', {NamedKey::f4}}, FinalKey{'E', {NamedKey::f5}},
};

struct NumberedKey {
    int number;
    NamedKeyPress press;
};

// 1 and 4 are the VT220 Find and Select keys, which the Linux console and tmux send for Home
// and End; 7 and 8 are rxvt's Home and End; 11-15 are F1-F5 of rxvt and older xterms. The
// Linux console and rxvt send Shift-F1 to Shift-F10 as F11-F20, so 25-34 are Shift-F3 to
// Shift-F10 (23 and 24 stay F11 and F12, which is what those numbers mostly mean).
constexpr std::array tildeKeys = {
    NumberedKey{1, {NamedKey::home}},
    NumberedKey{2, {NamedKey::insert}},
    NumberedKey{3, {NamedKey::del}},
    NumberedKey{4, {NamedKey::end}},
    NumberedKey{5, {NamedKey::pageUp}},
    NumberedKey{6, {NamedKey::pageDown}},
    NumberedKey{7, {NamedKey::home}},
    NumberedKey{8, {NamedKey::end}},
    NumberedKey{11, {NamedKey::f1}},
    NumberedKey{12, {NamedKey::f2}},
    NumberedKey{13, {NamedKey::f3}},
    NumberedKey{14, {NamedKey::f4}},
    NumberedKey{15, {NamedKey::f5}},
    NumberedKey{17, {NamedKey::f6}},
    NumberedKey{18, {NamedKey::f7}},
    NumberedKey{19, {NamedKey::f8}},
    NumberedKey{20, {NamedKey::f9}},
    NumberedKey{21, {NamedKey::f10}},
    NumberedKey{23, {NamedKey::f11}},
    NumberedKey{24, {NamedKey::f12}},
    NumberedKey{25, {NamedKey::f3, shiftModifier}},
    NumberedKey{26, {NamedKey::f4, shiftModifier}},
    NumberedKey{28, {NamedKey::f5, shiftModifier}},
    NumberedKey{29, {NamedKey::f6, shiftModifier}},
    NumberedKey{31, {NamedKey::f7, shiftModifier}},
    NumberedKey{32, {NamedKey::f8, shiftModifier}},
    NumberedKey{33, {NamedKey::f9, shiftModifier}},
    NumberedKey{34, {NamedKey::f10, shiftModifier}},
};

struct TildeFinal {
    char final;
    Modifiers modifiers;
};

constexpr std::array tildeFinals = {
    TildeFinal{'~', noModifiers},
    TildeFinal{'$', shiftModifier},
    TildeFinal{'^', ctrlModifier},
    TildeFinal{'@', static_cast<Modifiers>(ctrlModifier | shiftModifier)},
};

struct FunctionalKeyRange {
    int first, last;              // a range of key numbers
    std::optional<NamedKey> key;  // empty: modifier and lock keys, which give no event
};

// Key numbers of the unambiguous key report (ESC [ code u). Some terminals send them for
// Pause and PrtSc even when no program asked for that report.
constexpr std::array functionalKeys = {
    FunctionalKeyRange{57358, 57360, std::nullopt},  // Caps Lock, Scroll Lock, Num Lock
    FunctionalKeyRange{57361, 57361, NamedKey::printScreen},
    FunctionalKeyRange{57362, 57362, NamedKey::pause},
    FunctionalKeyRange{57441, 57452, std::nullopt},  // Shift, Ctrl, Alt, Super, Hyper, Meta (both)
};

struct ByteEntry {
    std::uint8_t byte;
    Key key;
};

// The control keys ride on Ctrl-Alt with C, S and P, which the program does not use otherwise.
// The Linux console's back-tab is Esc Tab.
constexpr std::array altControlBytes = {
    ByteEntry{0x03, breakKey},
    ByteEntry{0x13, pauseKey},
    ByteEntry{0x10, echoKey},
    ByteEntry{0x09, ext(pc::backTab)},
};

// NUL is Ctrl-2 (or Ctrl-Space); terminals send DEL for the Backspace key.
constexpr std::array specialBytes = {
    ByteEntry{0x00, ext(pc::ctrl2)},
    ByteEntry{0x7F, Key::character(pc::backspace)},
};

template <typename Table, typename Name, typename Field>
auto findIn(const Table& table, Name name, Field field) -> const typename Table::value_type* {
    for (const auto& entry : table) {
        if (entry.*field == name) return &entry;
    }
    return nullptr;
}

std::optional<NamedKeyPress> findFinal(const auto& table, char final) {
    if (const auto* entry = findIn(table, final, &FinalKey::final)) return entry->press;
    return std::nullopt;
}

}  // namespace

Modifiers modifiersFromParameter(int parameter) {
    if (parameter <= 1) return noModifiers;
    return static_cast<Modifiers>((parameter - 1) & (shiftModifier | altModifier | ctrlModifier));
}

Key keyFor(NamedKey key, Modifiers modifiers) {
    const PcKey* entry = findIn(pcKeys, key, &PcKey::key);
    if (entry == nullptr) return none;
    if (modifiers & altModifier) return entry->alt;
    if (modifiers & ctrlModifier) return entry->ctrl;
    if (modifiers & shiftModifier) return entry->shift;
    return entry->plain;
}

std::optional<NamedKeyPress> bareCsiKey(char final) {
    return findFinal(bareCsiKeys, final);
}

std::optional<NamedKeyPress> terminalOwnCsiKey(TerminalKind kind, std::string_view body,
                                               char final) {
    for (const OwnCsiKey& entry : ownCsiKeys) {
        if (entry.kind == kind && entry.body == body && entry.final == final) return entry.press;
    }
    return std::nullopt;
}

std::optional<Key> keypadKey(char final, TerminalKind kind) {
    const KeypadKey* entry = findIn(keypadKeys, final, &KeypadKey::final);
    if (entry == nullptr) return std::nullopt;
    const bool numLockOffForms = kind == TerminalKind::st || kind == TerminalKind::rxvt;
    return numLockOffForms ? entry->numLockOff : entry->vt100;
}

std::optional<NamedKeyPress> csiLetterKey(char final) {
    return findFinal(csiLetterKeys, final);
}
std::optional<NamedKeyPress> ss3Key(char final) {
    return findFinal(ss3Keys, final);
}
std::optional<NamedKeyPress> linuxConsoleKey(char final) {
    return findFinal(linuxConsoleKeys, final);
}

std::optional<NamedKeyPress> tildeKey(int number) {
    if (const auto* entry = findIn(tildeKeys, number, &NumberedKey::number)) return entry->press;
    return std::nullopt;
}

std::optional<Modifiers> tildeFinalModifiers(char final) {
    if (const auto* entry = findIn(tildeFinals, final, &TildeFinal::final)) return entry->modifiers;
    return std::nullopt;
}

std::optional<Key> functionalKey(int code, Modifiers modifiers) {
    for (const auto& entry : functionalKeys) {
        if (code < entry.first || code > entry.last) continue;
        if (!entry.key) return std::nullopt;
        return keyFor(*entry.key, modifiers);
    }
    return none;
}

Key byteKey(std::uint8_t byte) {
    if (const auto* entry = findIn(specialBytes, byte, &ByteEntry::byte)) return entry->key;
    return Key::character(byte);
}

Key altByteKey(std::uint8_t byte) {
    if (byte >= 'a' && byte <= 'z') return ext(pc::altLetters[byte - 'a']);
    if (byte >= 'A' && byte <= 'Z') return ext(pc::altLetters[byte - 'A']);
    if (auto at = pc::altTopRowKeys.find(static_cast<char>(byte)); at != std::string_view::npos) {
        return ext(static_cast<KeyCode>(pc::firstAltTopRow + at));
    }
    if (const auto* entry = findIn(altControlBytes, byte, &ByteEntry::byte)) return entry->key;
    return none;
}

}  // namespace doomtools::picbatch

namespace doomtools::picbatch::pc {

bool isDeliverableExtendedCode(KeyCode code) {
    return std::ranges::any_of(deliverableExtendedCodes, [code](CodeRange range) {
        return code >= range.first && code <= range.last;
    });
}

bool isPlainFunctionKey(KeyCode code) {
    return std::ranges::any_of(functionKeys,
                               [code](FunctionKeyCodes key) { return key.plain == code; });
}

}  // namespace doomtools::picbatch::pc
