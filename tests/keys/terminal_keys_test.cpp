// What real terminals send, as scripts/real_terminals.sh saw them send it under Xvfb (XTerm
// 379, rxvt-unicode 9.30, st 0.9, sakura on VTE 0.70, tmux 3.3a inside xterm), with the
// keypad in its normal and in its application mode, and what the terminal answers to the
// questions the program asks at its start. Each row is a key or answer as it came.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys/key_decoder.hpp"
#include "tests/support/test_keys.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;

using Clock = KeyDecoder::Clock;

// One fixed instant serves for every feed in decode, so no time passes between the pieces of a
// sequence and byte-by-byte feeding cannot run into the wait for more bytes. The clock moves once,
// in decode, to the deadline the decoder itself gives.
const Clock::time_point start{};
constexpr Key upKey = extended(72);
constexpr Key f1Key = extended(59);

// What one input came to, with keys and answers held apart so that a test can see an answer was
// taken out of the stream and did not turn up among the keys as well.
struct Decoded {
    std::vector<Key> keys;
    TerminalReplies replies;
};

// The bytes in one piece, or one byte at a time, then the wait for more run out.
Decoded decode(TerminalKind kind, const std::string& bytes, bool byteByByte) {
    // Each call has a decoder of its own, so no half-read sequence or kept answer passes from one
    // row to the next. The kind has to be given because the same bytes differ between terminals:
    // ESC [ P is Delete on st and Pause on the Linux console.
    KeyDecoder decoder(kind);
    Decoded decoded;
    if (byteByByte) {
        // Each byte becomes a string of its own, so the decoder must carry a begun sequence from
        // one feed to the next. ESC [ 3 ~ arrives as four feeds and must still come out as one
        // Delete.
        for (char c : bytes) decoder.feed(std::string(1, c), start, decoded.keys);
    } else {
        decoder.feed(bytes, start, decoded.keys);
    }
    // There is a deadline only while the decoder holds bytes that may go on, as after ESC P, which
    // begins both Alt-P and an answer. Expiring at exactly that time is enough to release them as
    // keys; without this step the Alt-P row would come out empty when fed byte by byte.
    if (auto due = decoder.deadline()) decoder.expire(*due, decoded.keys);
    // Read last, so that the replies cover everything fed, and before the decoder goes out of
    // scope.
    decoded.replies = decoder.replies();
    return decoded;
}

// One key press and the single key it must give. Only kind and bytes reach the decoder; terminal,
// keypad and key just name the row in a failure message. The decoder is therefore never told the
// keypad mode and has to understand the sequences of both modes with the same settings.
struct KeyRow {
    const char* terminal;
    TerminalKind kind;
    const char* keypad;  // "normal" or "application"
    const char* key;
    std::string bytes;
    Key expected;
};

// Some rows differ only in kind: ESC O x is Up for rxvt and st but the character 8 for other. A
// row with ignoredKey still expects one key, so a sequence dropped without a trace fails. The
// xterm Ctrl-Alt rows are UTF-8: Ctrl-C is 0x03, with 0x80 added it is 0x83, and that character is
// sent as the bytes C2 83.
const KeyRow keyRows[] = {
    {"xterm", TerminalKind::other, "normal", "Delete", "\x1b[3~", delKey},
    {"xterm", TerminalKind::other, "normal", "Insert", "\x1b[2~", insKey},
    {"xterm", TerminalKind::other, "normal", "Home", "\x1b[H", homeKey},
    {"xterm", TerminalKind::other, "normal", "End", "\x1b[F", endKey},
    {"xterm", TerminalKind::other, "normal", "Up", "\x1b[A", upKey},
    {"xterm", TerminalKind::other, "normal", "keypad 5", "\x1b[E", ignoredKey},
    {"xterm", TerminalKind::other, "normal", "F1", "\x1bOP", f1Key},
    {"xterm", TerminalKind::other, "normal", "Ctrl-Alt-C", "\xc2\x83", breakKey},
    {"xterm", TerminalKind::other, "normal", "Ctrl-Alt-S", "\xc2\x93", pauseKey},
    {"xterm", TerminalKind::other, "normal", "Shift-Delete", "\x1b[3;2~", delKey},
    {"xterm", TerminalKind::other, "normal", "Ctrl-Delete", "\x1b[3;5~", ignoredKey},
    {"xterm", TerminalKind::other, "normal", "Shift-Home", "\x1b[1;2H", homeKey},
    {"xterm", TerminalKind::other, "application", "Home", "\x1bOH", homeKey},
    {"xterm", TerminalKind::other, "application", "End", "\x1bOF", endKey},
    {"xterm", TerminalKind::other, "application", "Up", "\x1bOA", upKey},
    {"xterm", TerminalKind::other, "application", "Left", "\x1bOD", leftKey},
    {"xterm", TerminalKind::other, "application", "keypad 5", "\x1bOE", ignoredKey},

    {"urxvt", TerminalKind::rxvt, "normal", "Home", "\x1b[7~", homeKey},
    {"urxvt", TerminalKind::rxvt, "normal", "End", "\x1b[8~", endKey},
    {"urxvt", TerminalKind::rxvt, "normal", "F1", "\x1b[11~", f1Key},
    {"urxvt", TerminalKind::rxvt, "normal", "Shift-Delete", "\x1b[3$", delKey},
    {"urxvt", TerminalKind::rxvt, "normal", "Ctrl-Delete", "\x1b[3^", ignoredKey},
    {"urxvt", TerminalKind::rxvt, "normal", "Shift-Home", "\x1b[7$", homeKey},
    {"urxvt", TerminalKind::rxvt, "normal", "Ctrl-Left", "\x1bOd", ctrlLeftKey},
    {"urxvt", TerminalKind::rxvt, "normal", "Ctrl-End", "\x1b[8^", ctrlEndKey},
    {"urxvt", TerminalKind::rxvt, "application", "Up", "\x1bOA", upKey},
    {"urxvt", TerminalKind::rxvt, "application", "Left", "\x1bOD", leftKey},
    {"urxvt", TerminalKind::rxvt, "application", "keypad Up", "\x1bOx", upKey},
    {"urxvt", TerminalKind::rxvt, "application", "keypad Home", "\x1bOw", homeKey},
    {"urxvt", TerminalKind::rxvt, "application", "keypad End", "\x1bOq", endKey},
    {"urxvt", TerminalKind::rxvt, "application", "keypad Left", "\x1bOt", leftKey},
    {"urxvt", TerminalKind::rxvt, "application", "keypad 5", "\x1bOu", ignoredKey},

    {"st", TerminalKind::st, "normal", "Delete", "\x1b[P", delKey},
    {"st", TerminalKind::st, "normal", "Insert", "\x1b[4h", insKey},
    {"st", TerminalKind::st, "normal", "Home", "\x1b[H", homeKey},
    {"st", TerminalKind::st, "normal", "End", "\x1b[4~", endKey},
    {"st", TerminalKind::st, "normal", "Ctrl-Alt-C", "\x1b\x03", breakKey},
    {"st", TerminalKind::st, "normal", "Ctrl-Alt-S", "\x1b\x13", pauseKey},
    {"st", TerminalKind::st, "normal", "Shift-Delete", "\x1b[2K", delKey},
    {"st", TerminalKind::st, "normal", "Ctrl-Delete", "\x1b[M", ignoredKey},
    {"st", TerminalKind::st, "normal", "Shift-Home", "\x1b[2J", homeKey},
    {"st", TerminalKind::st, "application", "Delete", "\x1b[3~", delKey},
    {"st", TerminalKind::st, "application", "Insert", "\x1b[2~", insKey},
    {"st", TerminalKind::st, "application", "Home", "\x1b[1~", homeKey},
    {"st", TerminalKind::st, "application", "Up", "\x1bOA", upKey},
    {"st", TerminalKind::st, "application", "keypad Up", "\x1bOx", upKey},
    {"st", TerminalKind::st, "application", "keypad Left", "\x1bOt", leftKey},
    {"st", TerminalKind::st, "application", "Shift-Delete", "\x1b[3;2~", delKey},
    {"st", TerminalKind::st, "application", "Shift-Home", "\x1b[1;2H", homeKey},

    {"sakura", TerminalKind::other, "normal", "Home", "\x1b[H", homeKey},
    {"sakura", TerminalKind::other, "normal", "Ctrl-Alt-C", "\x1b\x03", breakKey},
    {"sakura", TerminalKind::other, "normal", "Ctrl-Left", "\x1b[1;5D", ctrlLeftKey},
    {"sakura", TerminalKind::other, "normal", "Ctrl-End", "\x1b[1;5F", ctrlEndKey},
    {"sakura", TerminalKind::other, "application", "Home", "\x1bOH", homeKey},
    {"sakura", TerminalKind::other, "application", "End", "\x1bOF", endKey},
    {"sakura", TerminalKind::other, "application", "keypad 5", "\x1bOE", ignoredKey},

    {"tmux", TerminalKind::multiplexer, "application", "Delete", "\x1b[3~", delKey},
    {"tmux", TerminalKind::multiplexer, "application", "Home", "\x1b[1~", homeKey},
    {"tmux", TerminalKind::multiplexer, "application", "End", "\x1b[4~", endKey},
    {"tmux", TerminalKind::multiplexer, "application", "Up", "\x1bOA", upKey},
    {"tmux", TerminalKind::multiplexer, "normal", "Up", "\x1b[A", upKey},

    // The Linux console, which the script cannot run: its Pause as its default keymap has it.
    {"Linux console", TerminalKind::linuxConsole, "normal", "Pause", "\x1b[P", pauseKey},
    // Where the sequence's meaning is not known, it stays what the Linux console means.
    {"unknown", TerminalKind::other, "normal", "ESC [ P", "\x1b[P", pauseKey},
    // The keypad's characters where a terminal sends them in the VT100 way.
    {"VT100", TerminalKind::other, "application", "keypad 8", "\x1bOx", key('8')},
    {"VT100", TerminalKind::other, "application", "keypad .", "\x1bOn", key('.')},
    {"VT100", TerminalKind::other, "application", "keypad Enter", "\x1bOM", enterKey},
    {"VT100", TerminalKind::other, "application", "keypad =", "\x1bOX", key('=')},
    {"urxvt", TerminalKind::rxvt, "application", "keypad Delete", "\x1bOn", delKey},
    {"urxvt", TerminalKind::rxvt, "application", "keypad +", "\x1bOk", key('+')},
};

// Runs every row through decode in both ways of feeding, since a terminal's bytes may arrive split
// at any point.
TEST(TerminalKeysTest, EachTerminalsKeysAreThePcKeys) {
    for (const KeyRow& row : keyRows) {
        for (bool byteByByte : {false, true}) {
            SCOPED_TRACE(std::string(row.terminal) + ", keypad " + row.keypad + ": " + row.key +
                         (byteByByte ? ", byte by byte" : ""));
            const Decoded decoded = decode(row.kind, row.bytes, byteByByte);
            // Comparing with a list of exactly one key also catches bytes left over from a
            // sequence that was ended too early, which would follow as extra keys.
            EXPECT_EQ(decoded.keys, std::vector<Key>{row.expected});
            // Key sequences and answers share their openings, such as ESC [, so a key must also
            // leave the replies as they were at the start.
            EXPECT_EQ(decoded.replies, TerminalReplies{});
        }
    }
}

// Bytes from the terminal with the replies they must leave and the keys that must remain. A row
// that names no keys expects none, so an answer has to vanish from the input completely; an
// expected value of {} means that nothing was learnt from the bytes.
struct AnswerRow {
    const char* name;
    std::string bytes;
    TerminalReplies expected;
    std::vector<Key> keys = {};
};

// Builds the replies for rows in which the attributes answer, ESC [ ? up to c, arrives: the third
// member is set to true whatever the style and colour are. Rows without that answer must not use
// it. An empty style or colour means that the terminal did not report one.
TerminalReplies withStyle(std::optional<int> style, std::optional<ReportedColour> colour) {
    return TerminalReplies{style, colour, true};
}

const AnswerRow answerRows[] = {
    {"xterm",
     "\x1b]12;rgb:0000/0000/0000\x1b\\\x1bP1$r2 q\x1b\\\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c",
     withStyle(2, ReportedColour{0, 0, 0})},
    {"urxvt: the attributes alone", "\x1b[?1;2c", withStyle(std::nullopt, std::nullopt)},
    {"st: the colour ended by BEL", "\x1b]12;rgb:cccc/cccc/cccc\a\x1b[?6c",
     withStyle(std::nullopt, ReportedColour{204, 204, 204})},
    {"sakura", "\x1b]12;rgb:ffff/ffff/ffff\x1b\\\x1bP1$r0 q\x1b\\\x1b[?65;1;9c",
     withStyle(0, ReportedColour{255, 255, 255})},
    {"two-digit colour parts", "\x1b]12;rgb:aa/80/00\x1b\\",
     TerminalReplies{std::nullopt, ReportedColour{170, 128, 0}, false}},
    {"a question not understood", "\x1bP0$r\x1b\\\x1b[?6c", withStyle(std::nullopt, std::nullopt)},
    {"keys typed around the answers", "a\x1b]12;rgb:0/0/0\x1b\\b\x1b[?6cc",
     withStyle(std::nullopt, ReportedColour{0, 0, 0}), typed("abc")},
    // Alt-P and Alt-] typed on their own start no answer that swallows what follows.
    {"Alt-P", "\x1bP", {}, {extended(25)}},
    {"Alt-P then a control key", "\x1bP\r", {}, {extended(25), enterKey}},
    {"Alt-] then a key", "\x1b]x", {}, {ignoredKey, key('x')}},
    {"a colour answer of another form", "\x1b]12;#000000\x1b\\", {}},
};

// Every row is decoded as TerminalKind::other, including those named after urxvt and st, so the
// answers must be understood without knowing which terminal sent them.
TEST(TerminalKeysTest, TheTerminalsAnswersAreTakenOutAndKept) {
    for (const AnswerRow& row : answerRows) {
        for (bool byteByByte : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (byteByByte ? ", byte by byte" : ""));
            const Decoded decoded = decode(TerminalKind::other, row.bytes, byteByByte);
            // Any byte of an answer taken for typing would show here as an additional key.
            EXPECT_EQ(decoded.keys, row.keys);
            EXPECT_EQ(decoded.replies.cursorStyle, row.expected.cursorStyle);
            // Whether a colour is there at all is compared first, so a missing or unexpected one
            // is reported even though the comparison of its parts is then skipped.
            EXPECT_EQ(decoded.replies.cursorColour.has_value(),
                      row.expected.cursorColour.has_value());
            // A failed EXPECT does not leave the test, so this guard keeps the parts from being
            // read out of an empty optional.
            if (decoded.replies.cursorColour && row.expected.cursorColour) {
                EXPECT_EQ(decoded.replies.cursorColour->red, row.expected.cursorColour->red);
                EXPECT_EQ(decoded.replies.cursorColour->green, row.expected.cursorColour->green);
                EXPECT_EQ(decoded.replies.cursorColour->blue, row.expected.cursorColour->blue);
            }
            EXPECT_EQ(decoded.replies.attributesReported, row.expected.attributesReported);
        }
    }
}

}  // namespace
}  // namespace doomtools::picbatch
