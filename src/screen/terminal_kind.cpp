#include "screen/terminal_kind.hpp"

namespace doomtools::picbatch {
namespace {

// TERM names a terminal and its variant after a dash (st-256color, rxvt-unicode-256color), or
// for screen the terminal outside after a dot (screen.xterm-256color).
bool namesFamily(std::string_view term, std::string_view family) {
    if (!term.starts_with(family)) return false;
    return term.size() == family.size() || term[family.size()] == '-' || term[family.size()] == '.';
}

}  // namespace

TerminalKind terminalKindOf(std::string_view term) {
    if (namesFamily(term, "linux")) return TerminalKind::linuxConsole;
    if (namesFamily(term, "st") || namesFamily(term, "stterm")) return TerminalKind::st;
    if (namesFamily(term, "rxvt")) return TerminalKind::rxvt;
    if (namesFamily(term, "tmux") || namesFamily(term, "screen")) return TerminalKind::multiplexer;
    return TerminalKind::other;
}

}  // namespace doomtools::picbatch
