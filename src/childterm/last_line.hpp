#pragma once
// The last line of text a child wrote, kept for the run log: its characters without the
// terminal's sequences, so that a tool's closing words ("dmgraph: DOOM.WAD: no lump named
// NOSUCH") outlive the screen that showed them.
//
// A line ends at a carriage return, a line feed, a vertical tab or a form feed; one of blanks
// and tabs only is no line, so the empty rows after a message leave it standing. Any other
// control (a tab, a bell, a backspace) stays in the line as the byte it is, for whoever keeps
// the line to escape; NUL, which a terminal ignores, is dropped. A line keeps its first
// `longestLine` characters and then ends in "...", so a child that writes megabytes without a
// line end costs no more than that.

#include <cstddef>
#include <string>
#include <string_view>

namespace doomtools::picbatch {

class LastLine {
  public:
    static constexpr std::size_t longestLine = 200;

    // One character as UTF-8 bytes.
    void character(std::string_view bytes);
    // A C0 control byte.
    void control(unsigned char byte);

    // The line being written when it holds more than blanks, else the last one that did;
    // blanks and tabs at either end removed. Empty when there was none.
    std::string text() const;

  private:
    void endLine();
    std::string shown(std::string_view line) const;

    std::string current_;
    std::size_t characters_ = 0;
    std::string last_;
};

}  // namespace doomtools::picbatch
