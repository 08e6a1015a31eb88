#pragma once
// A frame writer as the program starts one on a terminal: told the terminal's size, with the
// bytes that enter the program's screen already on the terminal.

#include "screen/frame_writer.hpp"
#include "tests/support/vterm_screen.hpp"

namespace doomtools::picbatch::test {

inline FrameWriter startedWriter(VtermScreen& terminal) {
    FrameWriter writer;
    writer.setTerminalSize(terminal.rows(), terminal.columns());
    terminal.feed(FrameWriter::enterBytes());
    return writer;
}

}  // namespace doomtools::picbatch::test
