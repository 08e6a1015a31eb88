#pragma once
// The PC keyboard's key codes that this layer produces and acts on, in one place: the one-byte
// codes it names, and the extended codes, which a key string carries after a 0.

#include <array>
#include <string_view>

#include "keys/key.hpp"

namespace doomtools::picbatch::pc {

// One-byte codes of keys that terminals send differently.
inline constexpr KeyCode backspace = 8;
inline constexpr KeyCode esc = 27;

// Extended codes of the grey and editing keys, alone and with Ctrl, and of Ctrl-2, Shift-Tab and
// Ctrl-PrtSc.
inline constexpr KeyCode ctrl2 = 3;
inline constexpr KeyCode backTab = 15;
inline constexpr KeyCode home = 71;
inline constexpr KeyCode up = 72;
inline constexpr KeyCode pageUp = 73;
inline constexpr KeyCode left = 75;
inline constexpr KeyCode right = 77;
inline constexpr KeyCode end = 79;
inline constexpr KeyCode down = 80;
inline constexpr KeyCode pageDown = 81;
inline constexpr KeyCode insert = 82;
inline constexpr KeyCode del = 83;
inline constexpr KeyCode ctrlPrintScreen = 114;
inline constexpr KeyCode ctrlLeft = 115;
inline constexpr KeyCode ctrlRight = 116;
inline constexpr KeyCode ctrlEnd = 117;
inline constexpr KeyCode ctrlPageDown = 118;
inline constexpr KeyCode ctrlHome = 119;
inline constexpr KeyCode ctrlPageUp = 132;

// A function key's extended code alone and with each modifier.
struct FunctionKeyCodes {
    KeyCode plain, shift, ctrl, alt;
};

// F1 to F12 in order. F11 and F12 joined the keyboard later, so their codes follow all others.
inline constexpr std::array<FunctionKeyCodes, 12> functionKeys = {{
    {59, 84, 94, 104},
    {60, 85, 95, 105},
    {61, 86, 96, 106},
    {62, 87, 97, 107},
    {63, 88, 98, 108},
    {64, 89, 99, 109},
    {65, 90, 100, 110},
    {66, 91, 101, 111},
    {67, 92, 102, 112},
    {68, 93, 103, 113},
    {133, 135, 137, 139},
    {134, 136, 138, 140},
}};

// Alt with a letter gives that letter key's scan code, A to Z.
inline constexpr std::array<KeyCode, 26> altLetters = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A-M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N-Z
};

// Alt with the keys of the top row gives consecutive codes from the first one, in this order.
inline constexpr std::string_view altTopRowKeys = "1234567890-=";
inline constexpr KeyCode firstAltTopRow = 120;

struct CodeRange {
    KeyCode first, last;
};

// The extended codes the keyboard can deliver at all; a code outside them cannot have been typed.
inline constexpr std::array deliverableExtendedCodes = {
    CodeRange{3, 3},   CodeRange{15, 25}, CodeRange{30, 38}, CodeRange{44, 50},
    CodeRange{59, 73}, CodeRange{75, 75}, CodeRange{77, 77}, CodeRange{79, 140},
};

bool isDeliverableExtendedCode(KeyCode code);

// F1 to F12 without a modifier.
bool isPlainFunctionKey(KeyCode code);

}  // namespace doomtools::picbatch::pc
