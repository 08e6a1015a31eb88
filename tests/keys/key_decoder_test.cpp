/*
 * Checks how the bytes a terminal sends become keys: characters, escape sequences, Alt
 * combinations, line marks, and the timeout that settles an unfinished sequence. Tables pair input
 * bytes with the expected keys, and each row is decoded twice by a fresh decoder, once as a single
 * chunk and once byte by byte. The time is handed to feed and expire as an argument, so the timing
 * tests work with chosen moments and need no sleeping. The last test cuts one mixed stream at
 * every position and expects the same keys each time.
 */
#include "keys/key_decoder.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/support/test_keys.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;

using Clock = KeyDecoder::Clock;
using std::chrono::milliseconds;

// The clock's epoch does as well as any other moment, since only distances from it matter.
const Clock::time_point start{};
const std::string esc = "\x1b";
// Alt-[ sends these same two bytes, and Alt-Shift-O those of ss3. Only the next byte or the
// timeout tells a key from the start of a sequence.
const std::string csi = "\x1b[";
const std::string ss3 = "\x1bO";

// Feeds the chunks at one moment, then lets whatever is still pending run out.
std::vector<Key> decode(const std::vector<std::string>& chunks) {
    KeyDecoder decoder;
    std::vector<Key> out;
    // All chunks carry the same time, so the timeout cannot part them and only the cuts between
    // them are tested.
    for (const std::string& chunk : chunks) decoder.feed(chunk, start, out);
    // Expiring at the deadline itself must be enough to settle everything; the check below fails
    // if something is still pending after this one call.
    if (auto due = decoder.deadline()) decoder.expire(*due, out);
    EXPECT_FALSE(decoder.deadline().has_value());
    return out;
}

std::vector<std::string> singleBytes(const std::string& bytes) {
    std::vector<std::string> chunks;
    // Builds a string of one character from a count and a value, so a NUL byte is kept as a chunk
    // of its own.
    for (char c : bytes) chunks.emplace_back(1, c);
    return chunks;
}

struct DecodeCase {
    std::string name;
    // May contain NUL bytes, which is why such rows give the length explicitly.
    std::string bytes;
    // An empty list means that the bytes are consumed without giving any key, which differs from
    // giving ignoredKey.
    std::vector<Key> keys;
};

// UTF-8 input becomes the one-byte codes of the IBM PC character set, as in U+00E9 to 0x82. The
// heart, left arrow and smiley have codes there below 0x20, but passing them on would look like
// Ctrl-C, Esc or Ctrl-A, so they count as unmappable. A character cut short gives one unmappable
// key and leaves the byte after it intact: C3 41 still delivers the A. An encoded surrogate half
// is rejected byte by byte and gives three.
std::vector<DecodeCase> characterCases() {
    return {
        {"lowerCaseLetter", "e", {key('e')}},
        {"upperCaseLetter", "E", {key('E')}},
        {"space", " ", {key(' ')}},
        {"tilde", "~", {key('~')}},
        {"enterIsCarriageReturn", "\r", {key('\r')}},
        {"ctrlEnterIsLineFeed", "\n", {key('\n')}},
        {"tab", "\t", {key('\t')}},
        {"backspaceAsDel", "\x7f", {key('\x08')}},
        {"backspaceAsCtrlH", "\x08", {key('\x08')}},
        {"ctrlA", "\x01", {key('\x01')}},
        {"ctrlC", "\x03", {key('\x03')}},
        {"ctrlZ", "\x1a", {key('\x1a')}},
        {"ctrlBackslash", "\x1c", {key('\x1c')}},
        {"ctrlUnderscore", "\x1f", {key('\x1f')}},
        {"nulIsCtrl2", std::string(1, '\0'), {extended(3)}},
        {"eAcute", "\xc3\xa9", {key('\x82')}},
        {"pound", "\xc2\xa3", {key('\x9c')}},
        {"house", "\xe2\x8c\x82", {key('\x7f')}},
        {"boxDrawing", "\xe2\x95\x94", {key('\xc9')}},
        {"euroIsUnmappable", "\xe2\x82\xac", {unmappableKey}},
        {"heartGlyphIsNoCtrlC", "\xe2\x99\xa5", {unmappableKey}},
        {"leftArrowGlyphIsNoEsc", "\xe2\x86\x90", {unmappableKey}},
        {"smileGlyphIsNoCtrlA", "\xe2\x98\xba", {unmappableKey}},
        {"emojiIsUnmappable", "\xf0\x9f\x98\x80", {unmappableKey}},
        {"loneContinuationByte", "\x80", {unmappableKey}},
        {"invalidLeadByte", "\xfe", {unmappableKey}},
        {"truncatedBeforeAscii",
         "\xc3"
         "A",
         {unmappableKey, key('A')}},
        {"truncatedAtEnd", "\xe2\x82", {unmappableKey}},
        {"surrogateHalf", "\xed\xa0\x80", {unmappableKey, unmappableKey, unmappableKey}},
        {"mixedRun", "ab" + csi + "Ac", {key('a'), key('b'), extended(72), key('c')}},
    };
}

// Of two Escs in a row, the first is a key of its own and the second may still join what follows,
// so Esc Esc x gives Esc and then Alt-X. Alt with a key that has no code gives a single
// ignoredKey, even when that key is a character of two bytes.
std::vector<DecodeCase> escapeAndAltCases() {
    std::vector<DecodeCase> cases = {
        {"loneEsc", esc, {escKey}},
        {"escEsc", esc + esc, {escKey, escKey}},
        {"escEscThenArrow", esc + csi + "A", {escKey, extended(72)}},
        {"escEscThenLetter", esc + esc + "x", {escKey, extended(45)}},
        {"altShiftOAlone", ss3, {extended(24)}},
        {"altShiftOThenEnter", ss3 + "\r", {extended(24), key('\r')}},
        {"altBracketAlone", csi, {ignoredKey}},
        {"altComma", esc + ",", {ignoredKey}},
        {"altSpace", esc + " ", {ignoredKey}},
        {"altEnter", esc + "\r", {ignoredKey}},
        {"altBackspace", esc + "\x7f", {ignoredKey}},
        {"altNonAscii", esc + "\xc3\xa9", {ignoredKey}},
        {"escTabIsBackTab", esc + "\t", {extended(15)}},
    };
    // Alt with a letter gives the letter key's scan code, with or without Shift.
    constexpr std::array<int, 26> letterCodes = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                 36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                 31, 20, 22, 47, 17, 45, 21, 44};
    // The index is the letter's place in the alphabet: x is 23, and letterCodes[23] is 45. Both
    // cases of a letter share the entry.
    for (int i = 0; i < 26; ++i) {
        const char lower = static_cast<char>('a' + i);
        const char upper = static_cast<char>('A' + i);
        cases.push_back({std::string("alt_") + lower, esc + lower, {extended(letterCodes[i])}});
        // Alt-Shift-O and Alt-Shift-[ start sequences; they are decoded above.
        if (upper != 'O') {
            cases.push_back(
                {std::string("altShift_") + upper, esc + upper, {extended(letterCodes[i])}});
        }
    }
    const std::string topRow = "1234567890-=";
    // The codes follow the keys from left to right: 1 gives 120, 0 gives 129 and = gives 131. The
    // names use the index because - and = are not allowed in test names.
    for (std::size_t i = 0; i < topRow.size(); ++i) {
        cases.push_back({"altTopRow" + std::to_string(i),
                         esc + topRow[i],
                         {extended(120 + static_cast<int>(i))}});
    }
    return cases;
}

// Terminals spell the same key in several ways, and all of them must end in one code. The second
// parameter is 1 plus the modifiers, with Shift 1, Alt 2 and Ctrl 4, so 2 is Shift and 5 is Ctrl.
// Shift makes no difference to the arrows and Insert, while Ctrl selects other codes. The rxvt
// forms carry no parameter and mark the modifier in the final byte: a is Shift-Up and a closing ^
// means Ctrl.
std::vector<DecodeCase> editingKeyCases() {
    return {
        {"upCsi", csi + "A", {extended(72)}},
        {"downCsi", csi + "B", {extended(80)}},
        {"rightCsi", csi + "C", {extended(77)}},
        {"leftCsi", csi + "D", {extended(75)}},
        {"upSs3", ss3 + "A", {extended(72)}},
        {"downSs3", ss3 + "B", {extended(80)}},
        {"rightSs3", ss3 + "C", {extended(77)}},
        {"leftSs3", ss3 + "D", {extended(75)}},
        {"homeCsiH", csi + "H", {extended(71)}},
        {"homeSs3H", ss3 + "H", {extended(71)}},
        {"homeFind", csi + "1~", {extended(71)}},
        {"homeRxvt", csi + "7~", {extended(71)}},
        {"endCsiF", csi + "F", {extended(79)}},
        {"endSs3F", ss3 + "F", {extended(79)}},
        {"endSelect", csi + "4~", {extended(79)}},
        {"endRxvt", csi + "8~", {extended(79)}},
        {"insert", csi + "2~", {extended(82)}},
        {"delete", csi + "3~", {extended(83)}},
        {"pageUp", csi + "5~", {extended(73)}},
        {"pageDown", csi + "6~", {extended(81)}},
        {"shiftUpIsUp", csi + "1;2A", {extended(72)}},
        {"shiftInsertIsInsert", csi + "2;2~", {extended(82)}},
        {"shiftUpRxvt", csi + "a", {extended(72)}},
        {"ctrlLeft", csi + "1;5D", {extended(115)}},
        {"ctrlRight", csi + "1;5C", {extended(116)}},
        {"ctrlEnd", csi + "1;5F", {extended(117)}},
        {"ctrlEndTilde", csi + "4;5~", {extended(117)}},
        {"ctrlPageDown", csi + "6;5~", {extended(118)}},
        {"ctrlHome", csi + "1;5H", {extended(119)}},
        {"ctrlHomeTilde", csi + "1;5~", {extended(119)}},
        {"ctrlPageUp", csi + "5;5~", {extended(132)}},
        {"ctrlLeftRxvt", ss3 + "d", {extended(115)}},
        {"ctrlRightRxvt", ss3 + "c", {extended(116)}},
        {"ctrlEndRxvt", csi + "8^", {extended(117)}},
        {"ctrlPageDownRxvt", csi + "6^", {extended(118)}},
        {"ctrlHomeRxvt", csi + "7^", {extended(119)}},
        {"ctrlPageUpRxvt", csi + "5^", {extended(132)}},
        {"shiftTab", csi + "Z", {extended(15)}},
        {"shiftTabWithParameter", csi + "1;2Z", {extended(15)}},
    };
}

// Builds the rows from tables indexed by key number minus one, so every table must keep the order
// F1 to F12.
std::vector<DecodeCase> functionKeyCases() {
    // xterm and tmux spell F1-F12, with an optional modifier m, as these.
    const std::array<std::string, 12> xtermForms = {"1;#P",  "1;#Q",  "1;#R",  "1;#S",
                                                    "15;#~", "17;#~", "18;#~", "19;#~",
                                                    "20;#~", "21;#~", "23;#~", "24;#~"};
    // One modifier with its twelve codes. F1 to F10 are consecutive, while F11 and F12 lie apart:
    // plain F10 is 68 and plain F11 is 133.
    struct Column {
        const char* name;
        int modifier;
        std::array<int, 12> codes;
    };
    const std::array<Column, 3> columns = {{
        {"shift", 2, {84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 135, 136}},
        {"ctrl", 5, {94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 137, 138}},
        {"alt", 3, {104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 139, 140}},
    }};
    const std::array<int, 12> plain = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};
    std::vector<DecodeCase> cases;
    for (std::size_t i = 0; i < 12; ++i) {
        const std::string number = std::to_string(i + 1);
        for (const Column& column : columns) {
            std::string form = xtermForms[i];
            // Ctrl-F5 takes the form 15;#~ and turns it into 15;5~, which must give codes[4], or
            // 98.
            form.replace(form.find('#'), 1, std::to_string(column.modifier));
            cases.push_back(
                {std::string(column.name) + "F" + number, csi + form, {extended(column.codes[i])}});
        }
        // Without a modifier, F1 to F4 are tested in their other spellings below; CSI P in
        // particular is the Linux console's Pause, not F1.
        if (i >= 4) {
            std::string form = xtermForms[i];
            // Removes the semicolon and the placeholder, so 15;#~ becomes 15~.
            form.erase(form.find(';'), 2);
            cases.push_back({"f" + number + "Tilde", csi + form, {extended(plain[i])}});
        }
    }
    const std::string ss3Finals = "PQRS";
    const std::string linuxFinals = "ABCDE";
    // Five rounds serve the Linux console and VT220 forms; the SS3 form has only four finals and
    // is left out for F5.
    for (std::size_t i = 0; i < 5; ++i) {
        const std::string number = std::to_string(i + 1);
        if (i < 4)
            cases.push_back({"f" + number + "Ss3", ss3 + ss3Finals[i], {extended(plain[i])}});
        cases.push_back(
            {"f" + number + "LinuxConsole", csi + "[" + linuxFinals[i], {extended(plain[i])}});
        // The numbers 11 to 15 stand for F1 to F5. F5 repeats the bytes of f5Tilde, so it needs a
        // name of its own.
        cases.push_back(
            {"f" + number + "Vt220", csi + std::to_string(11 + i) + "~", {extended(plain[i])}});
    }
    // The Linux console and rxvt send Shift-F3 to Shift-F10 as F13-F20.
    const std::array<int, 8> f13to20 = {25, 26, 28, 29, 31, 32, 33, 34};
    // The numbers skip 27 and 30, hence a table in place of a sum. The codes have no gap: 25 is
    // Shift-F3 with 86, and 34 is Shift-F10 with 93.
    for (std::size_t i = 0; i < f13to20.size(); ++i) {
        cases.push_back({"shiftF" + std::to_string(i + 3) + "AsF" + std::to_string(i + 13),
                         csi + std::to_string(f13to20[i]) + "~",
                         {extended(86 + static_cast<int>(i))}});
    }
    // In the rxvt forms a closing $ means Shift and a closing ^ means Ctrl.
    cases.push_back({"shiftF1Rxvt", csi + "11$", {extended(84)}});
    cases.push_back({"ctrlF1Rxvt", csi + "11^", {extended(94)}});
    // Of several modifiers one decides: 6 is 1 + Shift + Ctrl and counts as Ctrl, 7 is 1 + Alt +
    // Ctrl and counts as Alt, and so does 4, which is 1 + Shift + Alt. Meta adds 8 and is dropped,
    // so 9 gives plain F1.
    cases.push_back({"ctrlShiftF1IsCtrlF1", csi + "1;6P", {extended(94)}});
    cases.push_back({"ctrlAltF1IsAltF1", csi + "1;7P", {extended(104)}});
    cases.push_back({"altShiftF1IsAltF1", csi + "1;4P", {extended(104)}});
    cases.push_back({"metaF1IsF1", csi + "1;9P", {extended(59)}});
    return cases;
}

// A sequence without a meaning is consumed up to its final byte and gives one ignoredKey, so its
// digits never turn up as typed text and the q after it is a key again. The key is reported
// because even an ignored one ends a pause in KeyBuffer. An Enter or Esc in the middle breaks the
// sequence off but is not lost itself.
std::vector<DecodeCase> ignoredCases() {
    return {
        {"ctrlInsert", csi + "2;5~", {ignoredKey}},
        {"ctrlDelete", csi + "3;5~", {ignoredKey}},
        {"altUp", csi + "1;3A", {ignoredKey}},
        {"ctrlUp", csi + "1;5A", {ignoredKey}},
        {"altHome", csi + "1;3H", {ignoredKey}},
        {"keypadCentre", csi + "E", {ignoredKey}},
        {"unknownTildeNumber", csi + "99~", {ignoredKey}},
        {"pasteStart", csi + "200~", {ignoredKey}},
        {"linuxConsoleMacro", csi + "M", {ignoredKey}},
        {"linuxConsoleUnknown", csi + "[Z", {ignoredKey}},
        {"otherPrivateReportConsumedWhole", csi + "?1;2R" + "q", {ignoredKey, key('q')}},
        {"positionReport", csi + "12;40R", {ignoredKey}},
        {"threeParameters", csi + "123;45;6x" + "q", {ignoredKey, key('q')}},
        {"fiveParameters", csi + "1;2;3;4;5x", {ignoredKey}},
        {"intermediateByte", csi + "1 q", {ignoredKey}},
        {"otherUnambiguousKey", csi + "97;5u", {ignoredKey}},
        {"brokenByEnter", csi + "1;" + "\r", {ignoredKey, key('\r')}},
        {"brokenByEsc", csi + "1" + csi + "B", {ignoredKey, extended(80)}},
        {"unfinishedAtEnd", csi + "1;5", {ignoredKey}},
    };
}

// In the reports ending in u, a number after the colon is the event: 1 is a press, and 3 a
// release, which gives no key. The marks follow PARMRK: FF 00 00 is a line break, FF FF a real FF,
// and FF 00 x a byte received in error. Pairs are matched from the left, so FF FF 00 00 is a real
// FF and two NULs, not a break. An Alt sent as the eighth bit arrives as UTF-8: C2 83 is 0x80 + 3
// and means the same as Esc 03.
std::vector<DecodeCase> controlKeyCases() {
    return {
        {"ctrlAltC", esc + "\x03", {breakKey}},
        {"ctrlAltS", esc + "\x13", {pauseKey}},
        {"ctrlAltP", esc + "\x10", {echoKey}},
        {"linuxConsolePause", csi + "P", {pauseKey}},
        {"reportedPause", csi + "57362u", {pauseKey}},
        {"reportedShiftPause", csi + "57362;2u", {pauseKey}},
        {"reportedPausePress", csi + "57362;1:1u", {pauseKey}},
        {"reportedCtrlPause", csi + "57362;5u", {breakKey}},
        {"reportedAltPause", csi + "57362;3u", {ignoredKey}},
        {"reportedCtrlPrintScreen", csi + "57361;5u", {echoKey}},
        {"reportedPrintScreen", csi + "57361u", {ignoredKey}},
        {"reportedRelease", csi + "57362;5:3u", {}},
        {"reportedShiftKey", csi + "57441u", {}},
        {"reportedCapsLock", csi + "57358u", {}},
        {"markedLineBreak", std::string("\xff\0\0", 3), {breakKey}},
        {"markedLineBreakBetweenKeys",
         std::string("a\xff\0\0b", 5),
         {key('a'), breakKey, key('b')}},
        {"markedRealFf", "\xff\xff", {unmappableKey}},
        {"twoMarkedRealFfs", "\xff\xff\xff\xff", {unmappableKey, unmappableKey}},
        {"markedRealFfThenNuls",
         std::string("\xff\xff\0\0", 4),
         {unmappableKey, extended(3), extended(3)}},
        {"altMarkedRealFf", esc + "\xff\xff", {ignoredKey}},
        {"escThenMarkedLineBreak", esc + std::string("\xff\0\0", 3), {escKey, breakKey}},
        {"markedParityError", std::string("\xff\0x", 3), {ignoredKey}},
        {"eightBitMetaCtrlC", "\xc2\x83", {breakKey}},
        {"eightBitMetaCtrlS", "\xc2\x93", {pauseKey}},
        {"eightBitMetaCtrlP", "\xc2\x90", {echoKey}},
        {"eightBitMetaCtrlA", "\xc2\x81", {ignoredKey}},
        {"eightBitMetaEsc", "\xc2\x9b", {ignoredKey}},
    };
}

// Failure messages then show the row's name, not its raw bytes.
void PrintTo(const DecodeCase& row, std::ostream* os) {
    *os << row.name;
}

class KeyDecoderTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(KeyDecoderTest, DecodesInOneChunk) {
    EXPECT_EQ(decode({GetParam().bytes}), GetParam().keys);
}

// Every sequence is now cut at each of its bytes, so whatever the decoder has begun must survive
// from one feed to the next.
TEST_P(KeyDecoderTest, DecodesTheSameByteByByte) {
    EXPECT_EQ(decode(singleBytes(GetParam().bytes)), GetParam().keys);
}

// GoogleTest accepts only letters, digits and underscores here, and a name may occur once within a
// table.
std::string caseName(const testing::TestParamInfo<DecodeCase>& info) {
    return info.param.name;
}

// The prefix keeps the tables apart, so two of them may use the same case name.
INSTANTIATE_TEST_SUITE_P(Characters, KeyDecoderTest, testing::ValuesIn(characterCases()), caseName);
INSTANTIATE_TEST_SUITE_P(EscapeAndAlt, KeyDecoderTest, testing::ValuesIn(escapeAndAltCases()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(EditingKeys, KeyDecoderTest, testing::ValuesIn(editingKeyCases()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(FunctionKeys, KeyDecoderTest, testing::ValuesIn(functionKeyCases()),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Ignored, KeyDecoderTest, testing::ValuesIn(ignoredCases()), caseName);
INSTANTIATE_TEST_SUITE_P(ControlKeys, KeyDecoderTest, testing::ValuesIn(controlKeyCases()),
                         caseName);

TEST(KeyDecoderTimingTest, LoneEscIsResolvedOnlyAtItsDeadline) {
    KeyDecoder decoder;
    std::vector<Key> out;
    EXPECT_FALSE(decoder.deadline().has_value());
    decoder.feed(esc, start, out);
    EXPECT_TRUE(out.empty());
    ASSERT_EQ(decoder.deadline(), start + escapeTimeout);
    // One millisecond early must change nothing, while the call below, exactly at the deadline,
    // must release the Esc.
    decoder.expire(start + escapeTimeout - milliseconds(1), out);
    EXPECT_TRUE(out.empty());
    decoder.expire(start + escapeTimeout, out);
    EXPECT_EQ(out, std::vector<Key>{escKey});
    EXPECT_FALSE(decoder.deadline().has_value());
}

TEST(KeyDecoderTimingTest, KeyAfterTheTimeoutFollowsTheEscInsteadOfJoiningIt) {
    KeyDecoder decoder;
    std::vector<Key> out;
    decoder.feed(esc, start, out);
    // No expire comes in between, so feed has to settle the overdue Esc before it looks at the new
    // byte. Otherwise the two would join into Alt-A, extended(30).
    decoder.feed("a", start + escapeTimeout + milliseconds(5), out);
    EXPECT_EQ(out, (std::vector<Key>{escKey, key('a')}));
}

TEST(KeyDecoderTimingTest, EachByteRestartsTheTimeout) {
    KeyDecoder decoder;
    std::vector<Key> out;
    // Each pause is 5 ms shorter than the timeout, but two of them together are longer, as long as
    // the timeout exceeds 10 ms.
    const auto step = escapeTimeout - milliseconds(5);
    decoder.feed(esc, start, out);
    decoder.feed("[1;", start + step, out);
    // This is the deadline the Esc alone had. The bytes fed at start + step moved it to start +
    // step + escapeTimeout, so the sequence must still be open.
    decoder.expire(start + escapeTimeout, out);
    // Arrives 5 ms before the moved deadline and completes Ctrl-Right.
    decoder.feed("5C", start + 2 * step, out);
    EXPECT_EQ(out, std::vector<Key>{extended(116)});
    EXPECT_FALSE(decoder.deadline().has_value());
}

TEST(KeyDecoderTimingTest, CompleteInputLeavesNothingPending) {
    KeyDecoder decoder;
    std::vector<Key> out;
    // The final A completes the sequence, so its key comes out at once and without a deadline.
    decoder.feed("a" + csi + "A", start, out);
    EXPECT_FALSE(decoder.deadline().has_value());
    EXPECT_EQ(out, (std::vector<Key>{key('a'), extended(72)}));
}

TEST(KeyDecoderSplitTest, EverySplitPointGivesTheSameKeys) {
    const std::string stream = "x" + csi + "1;5D" + "\xc3\xa9" + esc + "a" + ss3 + "P" + csi +
                               "[B" + esc + "\x13" + csi + "57362;5u" + csi + "?1c" + "\r";
    // The nine keys are x, Ctrl-Left, the e with acute, Alt-A, F1, F2, Pause, Break and Enter.
    const std::vector<Key> whole = decode({stream});
    // The device attributes (ESC [ ? 1 c) are an answer, no key.
    ASSERT_EQ(whole.size(), 9u);
    // Both ends are included, so an empty chunk is fed before or after the whole stream and must
    // have no effect.
    for (std::size_t at = 0; at <= stream.size(); ++at) {
        SCOPED_TRACE(at);
        EXPECT_EQ(decode({stream.substr(0, at), stream.substr(at)}), whole);
    }
}

}  // namespace
}  // namespace doomtools::picbatch
