// Every row of the key tables, as the bytes a terminal sends and the PC key they must give.
// The bytes and the codes are written out, never taken from the tables under test, so that a
// wrong row shows as the one failing row. A terminal that sends more sequences adds its rows to
// `rows` under a comment naming it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "keys/key_decoder.hpp"
#include "tests/support/test_keys.hpp"

namespace doomtools::picbatch {
namespace {

using namespace test;

struct TableRow {
    const char* name;
    std::string bytes;
    std::vector<Key> keys;  // empty: the sequence gives no key at all
};

const std::vector<TableRow> rows = {
    // The grey keys with xterm's modifier parameter: plain, Shift (2), Ctrl (5), Alt (3).
    {"up", "\x1b[A", {extended(72)}},
    {"shiftUp", "\x1b[1;2A", {extended(72)}},
    {"ctrlUp", "\x1b[1;5A", {ignoredKey}},
    {"altUp", "\x1b[1;3A", {ignoredKey}},
    {"down", "\x1b[B", {extended(80)}},
    {"shiftDown", "\x1b[1;2B", {extended(80)}},
    {"ctrlDown", "\x1b[1;5B", {ignoredKey}},
    {"altDown", "\x1b[1;3B", {ignoredKey}},
    {"right", "\x1b[C", {extended(77)}},
    {"shiftRight", "\x1b[1;2C", {extended(77)}},
    {"ctrlRight", "\x1b[1;5C", {extended(116)}},
    {"altRight", "\x1b[1;3C", {ignoredKey}},
    {"left", "\x1b[D", {extended(75)}},
    {"shiftLeft", "\x1b[1;2D", {extended(75)}},
    {"ctrlLeft", "\x1b[1;5D", {extended(115)}},
    {"altLeft", "\x1b[1;3D", {ignoredKey}},
    {"home", "\x1b[H", {extended(71)}},
    {"shiftHome", "\x1b[1;2H", {extended(71)}},
    {"ctrlHome", "\x1b[1;5H", {extended(119)}},
    {"altHome", "\x1b[1;3H", {ignoredKey}},
    {"end", "\x1b[F", {extended(79)}},
    {"shiftEnd", "\x1b[1;2F", {extended(79)}},
    {"ctrlEnd", "\x1b[1;5F", {extended(117)}},
    {"altEnd", "\x1b[1;3F", {ignoredKey}},
    {"pageUp", "\x1b[5~", {extended(73)}},
    {"shiftPageUp", "\x1b[5;2~", {extended(73)}},
    {"ctrlPageUp", "\x1b[5;5~", {extended(132)}},
    {"altPageUp", "\x1b[5;3~", {ignoredKey}},
    {"pageDown", "\x1b[6~", {extended(81)}},
    {"shiftPageDown", "\x1b[6;2~", {extended(81)}},
    {"ctrlPageDown", "\x1b[6;5~", {extended(118)}},
    {"altPageDown", "\x1b[6;3~", {ignoredKey}},
    {"insert", "\x1b[2~", {extended(82)}},
    {"shiftInsert", "\x1b[2;2~", {extended(82)}},
    {"ctrlInsert", "\x1b[2;5~", {ignoredKey}},
    {"altInsert", "\x1b[2;3~", {ignoredKey}},
    {"delete", "\x1b[3~", {extended(83)}},
    {"shiftDelete", "\x1b[3;2~", {extended(83)}},
    {"ctrlDelete", "\x1b[3;5~", {ignoredKey}},
    {"altDelete", "\x1b[3;3~", {ignoredKey}},
    {"backTab", "\x1b[Z", {extended(15)}},
    {"shiftBackTab", "\x1b[1;2Z", {extended(15)}},
    {"ctrlBackTab", "\x1b[1;5Z", {ignoredKey}},
    {"altBackTab", "\x1b[1;3Z", {ignoredKey}},
    // Alt wins over Ctrl, and Ctrl over Shift.
    {"ctrlAltLeft", "\x1b[1;7D", {ignoredKey}},
    {"ctrlShiftLeft", "\x1b[1;6D", {extended(115)}},
    {"ctrlAltF1", "\x1b[1;7P", {extended(104)}},
    {"ctrlShiftF1", "\x1b[1;6P", {extended(94)}},
    {"altShiftF1", "\x1b[1;4P", {extended(104)}},

    // F1 to F12, xterm: ESC O P to S alone, ESC [ 1 ; m P to S modified, ESC [ n ~ from F5.
    {"f1", "\x1bOP", {extended(59)}},
    {"shiftF1", "\x1b[1;2P", {extended(84)}},
    {"ctrlF1", "\x1b[1;5P", {extended(94)}},
    {"altF1", "\x1b[1;3P", {extended(104)}},
    {"f2", "\x1bOQ", {extended(60)}},
    {"shiftF2", "\x1b[1;2Q", {extended(85)}},
    {"ctrlF2", "\x1b[1;5Q", {extended(95)}},
    {"altF2", "\x1b[1;3Q", {extended(105)}},
    {"f3", "\x1bOR", {extended(61)}},
    {"shiftF3", "\x1b[1;2R", {extended(86)}},
    {"ctrlF3", "\x1b[1;5R", {extended(96)}},
    {"altF3", "\x1b[1;3R", {extended(106)}},
    {"f4", "\x1bOS", {extended(62)}},
    {"shiftF4", "\x1b[1;2S", {extended(87)}},
    {"ctrlF4", "\x1b[1;5S", {extended(97)}},
    {"altF4", "\x1b[1;3S", {extended(107)}},
    {"f5", "\x1b[15~", {extended(63)}},
    {"shiftF5", "\x1b[15;2~", {extended(88)}},
    {"ctrlF5", "\x1b[15;5~", {extended(98)}},
    {"altF5", "\x1b[15;3~", {extended(108)}},
    {"f6", "\x1b[17~", {extended(64)}},
    {"shiftF6", "\x1b[17;2~", {extended(89)}},
    {"ctrlF6", "\x1b[17;5~", {extended(99)}},
    {"altF6", "\x1b[17;3~", {extended(109)}},
    {"f7", "\x1b[18~", {extended(65)}},
    {"shiftF7", "\x1b[18;2~", {extended(90)}},
    {"ctrlF7", "\x1b[18;5~", {extended(100)}},
    {"altF7", "\x1b[18;3~", {extended(110)}},
    {"f8", "\x1b[19~", {extended(66)}},
    {"shiftF8", "\x1b[19;2~", {extended(91)}},
    {"ctrlF8", "\x1b[19;5~", {extended(101)}},
    {"altF8", "\x1b[19;3~", {extended(111)}},
    {"f9", "\x1b[20~", {extended(67)}},
    {"shiftF9", "\x1b[20;2~", {extended(92)}},
    {"ctrlF9", "\x1b[20;5~", {extended(102)}},
    {"altF9", "\x1b[20;3~", {extended(112)}},
    {"f10", "\x1b[21~", {extended(68)}},
    {"shiftF10", "\x1b[21;2~", {extended(93)}},
    {"ctrlF10", "\x1b[21;5~", {extended(103)}},
    {"altF10", "\x1b[21;3~", {extended(113)}},
    {"f11", "\x1b[23~", {extended(133)}},
    {"shiftF11", "\x1b[23;2~", {extended(135)}},
    {"ctrlF11", "\x1b[23;5~", {extended(137)}},
    {"altF11", "\x1b[23;3~", {extended(139)}},
    {"f12", "\x1b[24~", {extended(134)}},
    {"shiftF12", "\x1b[24;2~", {extended(136)}},
    {"ctrlF12", "\x1b[24;5~", {extended(138)}},
    {"altF12", "\x1b[24;3~", {extended(140)}},

    // Application cursor keys: ESC O and a letter.
    {"upSs3", "\x1bOA", {extended(72)}},
    {"downSs3", "\x1bOB", {extended(80)}},
    {"rightSs3", "\x1bOC", {extended(77)}},
    {"leftSs3", "\x1bOD", {extended(75)}},
    {"homeSs3", "\x1bOH", {extended(71)}},
    {"endSs3", "\x1bOF", {extended(79)}},

    // rxvt: Shift with the arrows as lower-case CSI finals, Ctrl as lower-case SS3 finals,
    // Home and End as 7 and 8, and the modifier in the final of a numbered key.
    {"shiftUpRxvt", "\x1b[a", {extended(72)}},
    {"shiftDownRxvt", "\x1b[b", {extended(80)}},
    {"shiftRightRxvt", "\x1b[c", {extended(77)}},
    {"shiftLeftRxvt", "\x1b[d", {extended(75)}},
    {"ctrlUpRxvt", "\x1bOa", {ignoredKey}},
    {"ctrlDownRxvt", "\x1bOb", {ignoredKey}},
    {"ctrlRightRxvt", "\x1bOc", {extended(116)}},
    {"ctrlLeftRxvt", "\x1bOd", {extended(115)}},
    {"homeRxvt", "\x1b[7~", {extended(71)}},
    {"endRxvt", "\x1b[8~", {extended(79)}},
    {"ctrlHomeRxvt", "\x1b[7^", {extended(119)}},
    {"ctrlEndRxvt", "\x1b[8^", {extended(117)}},
    {"shiftF1Rxvt", "\x1b[11$", {extended(84)}},
    {"ctrlF1Rxvt", "\x1b[11^", {extended(94)}},
    {"ctrlShiftF1Rxvt", "\x1b[11@", {extended(94)}},
    {"ctrlShiftInsertRxvt", "\x1b[2@", {ignoredKey}},
    {"shiftInsertRxvt", "\x1b[2$", {extended(82)}},

    // VT220 Find and Select, which the Linux console and tmux send for Home and End, and the
    // F1 to F5 of rxvt and older xterms.
    {"homeFind", "\x1b[1~", {extended(71)}},
    {"endSelect", "\x1b[4~", {extended(79)}},
    {"ctrlHomeFind", "\x1b[1;5~", {extended(119)}},
    {"ctrlEndSelect", "\x1b[4;5~", {extended(117)}},
    {"f1Vt220", "\x1b[11~", {extended(59)}},
    {"f2Vt220", "\x1b[12~", {extended(60)}},
    {"f3Vt220", "\x1b[13~", {extended(61)}},
    {"f4Vt220", "\x1b[14~", {extended(62)}},
    {"f5Vt220", "\x1b[15~", {extended(63)}},

    // The Linux console: F1 to F5, Pause as a bare ESC [ P, and Shift-F3 to Shift-F10 as F13
    // to F20 (rxvt sends them so too).
    {"f1LinuxConsole", "\x1b[[A", {extended(59)}},
    {"f2LinuxConsole", "\x1b[[B", {extended(60)}},
    {"f3LinuxConsole", "\x1b[[C", {extended(61)}},
    {"f4LinuxConsole", "\x1b[[D", {extended(62)}},
    {"f5LinuxConsole", "\x1b[[E", {extended(63)}},
    {"pauseLinuxConsole", "\x1b[P", {pauseKey}},
    {"shiftF3AsF13", "\x1b[25~", {extended(86)}},
    {"shiftF4AsF14", "\x1b[26~", {extended(87)}},
    {"shiftF5AsF15", "\x1b[28~", {extended(88)}},
    {"shiftF6AsF16", "\x1b[29~", {extended(89)}},
    {"shiftF7AsF17", "\x1b[31~", {extended(90)}},
    {"shiftF8AsF18", "\x1b[32~", {extended(91)}},
    {"shiftF9AsF19", "\x1b[33~", {extended(92)}},
    {"shiftF10AsF20", "\x1b[34~", {extended(93)}},
    {"noNumber27", "\x1b[27~", {ignoredKey}},

    // The unambiguous key report, ESC [ code ; m u: Pause and PrtSc, and the modifier and
    // lock keys, which give nothing; the numbers either side of each range are other keys.
    {"reportedPause", "\x1b[57362u", {pauseKey}},
    {"reportedShiftPause", "\x1b[57362;2u", {pauseKey}},
    {"reportedCtrlPause", "\x1b[57362;5u", {breakKey}},
    {"reportedAltPause", "\x1b[57362;3u", {ignoredKey}},
    {"reportedPrintScreen", "\x1b[57361u", {ignoredKey}},
    {"reportedShiftPrintScreen", "\x1b[57361;2u", {ignoredKey}},
    {"reportedCtrlPrintScreen", "\x1b[57361;5u", {echoKey}},
    {"reportedAltPrintScreen", "\x1b[57361;3u", {ignoredKey}},
    {"beforeCapsLock", "\x1b[57357u", {ignoredKey}},
    {"reportedCapsLock", "\x1b[57358u", {}},
    {"reportedNumLock", "\x1b[57360u", {}},
    {"afterPause", "\x1b[57363u", {ignoredKey}},
    {"beforeLeftShift", "\x1b[57440u", {ignoredKey}},
    {"reportedLeftShift", "\x1b[57441u", {}},
    {"reportedRightMeta", "\x1b[57452u", {}},
    {"afterRightMeta", "\x1b[57453u", {ignoredKey}},

    // Single bytes and Esc with a control byte.
    {"nulIsCtrl2", std::string(1, '\0'), {extended(3)}},
    {"delIsBackspace", "\x7f", {key('\x08')}},
    {"ctrlAltC", "\x1b\x03", {breakKey}},
    {"ctrlAltS", "\x1b\x13", {pauseKey}},
    {"ctrlAltP", "\x1b\x10", {echoKey}},
    {"escTabIsBackTab", "\x1b\t", {extended(15)}},
};

// The whole sequence at one moment, then whatever waits for more bytes runs out.
std::vector<Key> decodeAll(const std::string& bytes) {
    KeyDecoder decoder;
    std::vector<Key> out;
    decoder.feed(bytes, KeyDecoder::Clock::time_point{}, out);
    if (auto due = decoder.deadline()) decoder.expire(*due, out);
    return out;
}

void PrintTo(const TableRow& row, std::ostream* os) {
    *os << row.name;
}

class KeyTablesTest : public testing::TestWithParam<TableRow> {};

TEST_P(KeyTablesTest, SequenceGivesItsKey) {
    EXPECT_EQ(decodeAll(GetParam().bytes), GetParam().keys);
}

std::string rowName(const testing::TestParamInfo<TableRow>& row) {
    return row.param.name;
}

INSTANTIATE_TEST_SUITE_P(Rows, KeyTablesTest, testing::ValuesIn(rows), rowName);

}  // namespace
}  // namespace doomtools::picbatch
