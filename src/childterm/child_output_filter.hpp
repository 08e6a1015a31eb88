#pragma once
// A child's terminal output cut into controls, escape sequences and characters, after the
// DEC/ANSI parser's states (ground, escape, CSI entry, parameters, intermediates, ignore and
// the control strings), and handed on only in a form the terminal library copes with:
//   - an escape or CSI sequence only when it is complete, with at most two intermediates,
//     at most 16 parameters (the rest dropped) and each parameter at most 9999;
//   - characters as valid UTF-8: a byte that starts no character, or a character cut short,
//     becomes '?'; C1 controls (8-bit or encoded) and characters of no width are dropped;
//   - the repeat sequence (CSI Ps b) as that many copies of the last character handed on,
//     at most a screenful, or nothing when there was none;
//   - control strings (OSC, DCS, SOS, PM, APC) dropped whole, as the screen shows none;
//   - CAN, SUB and DEL dropped.
// A sequence or character that a chunk leaves unfinished is kept until the next chunk ends
// it; dropUnfinished forgets it. The characters and controls handed on also make the last
// line of text (see last_line.hpp), which the sequences never reach.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "childterm/last_line.hpp"

namespace doomtools::picbatch {

class ChildOutputFilter {
  public:
    static constexpr int maxParameters = 16;
    static constexpr int maxParameterValue = 9999;
    static constexpr int maxIntermediates = 2;
    static constexpr int maxRepeat = 80 * 25;

    // What of the chunk, with what earlier chunks left unfinished, may go on now.
    std::string filter(std::string_view chunk);
    // Back to the ground state, anything unfinished forgotten.
    void dropUnfinished();
    // The last line of text among what was handed on.
    const LastLine& lastLine() const { return lastLine_; }

  private:
    enum class State {
        ground,
        escape,
        escapeIntermediate,
        escapeIgnore,
        csiEntry,
        csiParameter,
        csiIntermediate,
        csiIgnore,
        controlString,
        controlStringEscape,
    };

    struct Parameter {
        int value = -1;      // -1: left out, the default
        char separator = 0;  // ';' or ':' after it, 0 for the last
    };

    void take(unsigned char byte);
    bool takeControl(unsigned char byte);
    void takeGround(unsigned char byte);
    void takeUtf8(unsigned char byte);
    void takeCharacter(char32_t character, std::string_view bytes);
    void takeEscape(unsigned char byte);
    void takeEscapeIntermediate(unsigned char byte);
    void takeCsi(unsigned char byte);
    void takeControlString(unsigned char byte);

    void startEscape();
    void startCsi();
    void addDigit(int digit);
    void addSeparator(char separator);
    bool addIntermediate(unsigned char byte);
    void dispatchCsi(unsigned char final);
    void repeatLastCharacter();
    void endBrokenCharacter();

    State state_ = State::ground;
    std::string out_;

    // The sequence being read.
    std::array<Parameter, maxParameters> parameters_{};
    int parameterCount_ = 0;
    bool parametersDropped_ = false;
    char leader_ = 0;  // the private marker, '<' to '?', if any
    std::string intermediates_;

    // The UTF-8 character being read.
    char32_t pendingCharacter_ = 0;
    int pendingContinuations_ = 0;
    char32_t smallestPending_ = 0;
    std::string pendingBytes_;

    std::string lastCharacter_;  // UTF-8 bytes of the last character handed on
    LastLine lastLine_;
};

}  // namespace doomtools::picbatch
