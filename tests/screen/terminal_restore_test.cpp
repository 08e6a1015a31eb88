// What the program asks a terminal at its start, changes while it runs and gives back when
// it leaves, for each kind of terminal and each set of answers.

#include <gtest/gtest.h>

#include <string>

#include "screen/frame_writer.hpp"
#include "screen/terminal_kind.hpp"

namespace doomtools::picbatch {
namespace {

// A family name counts when it is the whole name or is followed by a separator, as in
// "st-256color" or "screen.xterm-256color". "stupid" and "linuxish" would be taken for st and the
// Linux console by a bare prefix match.
TEST(TerminalKindTest, TheTerminalsNameSaysItsKind) {
    struct Row {
        const char* term;
        TerminalKind kind;
    };
    const Row rows[] = {
        {"linux", TerminalKind::linuxConsole},
        {"linux-16color", TerminalKind::linuxConsole},
        {"st", TerminalKind::st},
        {"st-256color", TerminalKind::st},
        {"stterm-256color", TerminalKind::st},
        {"rxvt-unicode-256color", TerminalKind::rxvt},
        {"rxvt", TerminalKind::rxvt},
        {"tmux-256color", TerminalKind::multiplexer},
        {"screen", TerminalKind::multiplexer},
        {"screen.xterm-256color", TerminalKind::multiplexer},
        {"xterm-256color", TerminalKind::other},
        {"xterm-kitty", TerminalKind::other},
        {"stupid", TerminalKind::other},
        {"linuxish", TerminalKind::other},
        {"", TerminalKind::other},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.term);
        EXPECT_EQ(terminalKindOf(row.term), row.kind);
    }
}

const std::string black = "\x1b]12;rgb:00/00/00\x1b\\";

// Whole strings are compared, so the order of the sequences is fixed along with their content:
// leaving the alternate screen comes last, after the style, modes and colour are back.
TEST(TerminalRestoreTest, LeavingGivesBackTheStyleTheTerminalReportedOrItsOwnDefault) {
    const ReportedColour dark{0, 0, 0};
    // Light enough to be left alone on entry, so the rows using it expect no colour sequence on
    // leaving.
    const ReportedColour light{204, 204, 204};
    // Plain text attributes, then the scrolling region back to the full screen.
    const std::string head = "\x1b[0m\x1b[r";
    // Cursor shown, automatic wrap on, cursor keys and keypad out of application mode.
    const std::string modes = "\x1b[?25h\x1b[?7h\x1b[?1l\x1b>";
    const std::string tail = "\x1b[?1049l";
    struct Row {
        const char* name;
        TerminalKind kind;
        TerminalReplies replies;
        std::string expected;
    };
    // A reported style is sent back as it is. Without one, st and rxvt get 2, a steady block, and
    // the others 0, which leaves the choice to the terminal. The cursor's colour is given back
    // only where the reported one was dark enough to be changed. Blue 0x0a in the last row checks
    // that each channel keeps two hex digits.
    const Row rows[] = {
        {"xterm's steady block",
         TerminalKind::other,
         {2, light, true},
         head + "\x1b[2 q" + modes + tail},
        {"VTE's configured style",
         TerminalKind::other,
         {0, light, true},
         head + "\x1b[0 q" + modes + tail},
        {"no answer: the configured style",
         TerminalKind::other,
         {},
         head + "\x1b[0 q" + modes + tail},
        {"no answer in tmux", TerminalKind::multiplexer, {}, head + "\x1b[0 q" + modes + tail},
        {"st: its shipped steady block",
         TerminalKind::st,
         {std::nullopt, light, true},
         head + "\x1b[2 q" + modes + tail},
        {"urxvt: its shipped steady block",
         TerminalKind::rxvt,
         {},
         head + "\x1b[2 q" + modes + tail},
        {"an answer wins over the kind",
         TerminalKind::st,
         {4, std::nullopt, true},
         head + "\x1b[4 q" + modes + tail},
        {"the Linux console has no cursor style sequence",
         TerminalKind::linuxConsole,
         {},
         head + modes + tail},
        {"a dark cursor's colour back",
         TerminalKind::other,
         {2, dark, true},
         head + "\x1b[2 q" + modes + "\x1b]112\x1b\\" + tail},
        {"rxvt has no OSC 112: the reported colour again",
         TerminalKind::rxvt,
         {std::nullopt, ReportedColour{0x10, 0x20, 0x0a}, true},
         head + "\x1b[2 q" + modes + "\x1b]12;rgb:10/20/0a\x1b\\" + tail},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(FrameWriter::leaveBytes(row.kind, row.replies), row.expected);
    }
}

// The limit lies between grey 63, which is recoloured, and grey 85, which is not. Dark blue is too
// dark despite its channel of 170, so the brightest channel alone can't decide. An unreported
// colour is left as it is, since there would be nothing to compare.
TEST(TerminalRestoreTest, OnlyACursorTooDarkForTheBlackScreenIsRecoloured) {
    struct Row {
        const char* name;
        std::optional<ReportedColour> colour;
        bool recoloured;
    };
    const Row rows[] = {
        {"black", ReportedColour{0, 0, 0}, true},
        {"dark blue", ReportedColour{0, 0, 170}, true},
        {"just too dark", ReportedColour{63, 63, 63}, true},
        {"dark grey shows", ReportedColour{85, 85, 85}, false},
        {"st's grey", ReportedColour{204, 204, 204}, false},
        {"white", ReportedColour{255, 255, 255}, false},
        {"not reported", std::nullopt, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The style is the same in every row, so only the colour can change the result.
        const TerminalReplies replies{2, row.colour, true};
        EXPECT_EQ(FrameWriter::cursorTooDark(replies), row.recoloured);
        // The replacement aa/aa/aa is grey 170, itself well above the limit.
        EXPECT_EQ(FrameWriter::adoptBytes(replies),
                  row.recoloured ? "\x1b]12;rgb:aa/aa/aa\x1b\\" : "");
    }
}

TEST(TerminalRestoreTest, TheQuestionsEndWithTheDeviceAttributesAndSkipTheLinuxConsole) {
    // The cursor's colour is asked first, then its style, then the device attributes. Terminals
    // answer in order and nearly all know the last question, so its reply shows that an earlier
    // answer still absent will not come.
    EXPECT_EQ(FrameWriter::queryBytes(TerminalKind::other), "\x1b]12;?\x1b\\\x1bP$q q\x1b\\\x1b[c");
    EXPECT_EQ(FrameWriter::queryBytes(TerminalKind::st),
              FrameWriter::queryBytes(TerminalKind::other));
    // The console gets no question at all, so there is no reply to wait for from it.
    EXPECT_EQ(FrameWriter::queryBytes(TerminalKind::linuxConsole), "");
}

TEST(TerminalRestoreTest, EnteringPutsTheKeypadAndCursorKeysInApplicationMode) {
    // Only these two sequences are looked for, so the other bytes sent on entering may change
    // freely. Leaving undoes them with ?1l and ESC >.
    const std::string enter(FrameWriter::enterBytes());
    EXPECT_NE(enter.find("\x1b[?1h"), std::string::npos);
    EXPECT_NE(enter.find("\x1b="), std::string::npos);
}

}  // namespace
}  // namespace doomtools::picbatch
