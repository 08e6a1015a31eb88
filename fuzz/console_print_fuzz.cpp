// Arbitrary text through the console's print path and the teletype, mixed with the calls that
// move the print position, change the colours and show the key line, each chosen by the input.
//
// What must hold after every step: the print position is on the screen (column 81 being the
// pending wrap); every cell holds a code that was handed to the console (or a blank, or a
// digit of the key line or of a number) in an attribute that was in force; every scroll stays
// inside the window; and while the key line is shown, nothing printed lands on row 25.

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/run_error.hpp"
#include "breach.hpp"
#include "console_steps.hpp"
#include "screen/console.hpp"
#include "screen_checks.hpp"

namespace {

using doomtools::picbatch::Console;
using doomtools::picbatch::screenRows;
using doomtools::picbatch::fuzz::CellAlphabet;
using doomtools::picbatch::fuzz::require;

// The codes that act instead of showing; the print path never shows them as glyphs.
bool acts(std::uint8_t code) {
    return code == 7 || (code >= 9 && code <= 13) || (code >= 28 && code <= 31);
}

using Step = ConsoleStep;

class Printing {
  public:
    Printing() {
        console_.selectTextMode();
        for (char digit : std::string_view("0123456789.-+E")) alphabet_.allowGlyph(digit);
    }

    void take(FuzzedDataProvider& input) {
        const Step step = input.ConsumeEnum<Step>();
        try {
            apply(step, input);
        } catch (const doomtools::RunError& error) {
            require(error.number() == doomtools::illegalFunctionCall, "an unexpected error");
        }
        check(step);
    }

  private:
    void apply(Step step, FuzzedDataProvider& input) {
        switch (step) {
            case Step::write:
                console_.write(text(input));
                break;
            case Step::writeLine:
                console_.writeLine(text(input));
                break;
            case Step::writeRaw:
                console_.writeRaw(text(input));
                break;
            case Step::teletype:
                doomtools::picbatch::writeTeletype(console_, text(input));
                break;
            case Step::endLine:
                console_.endLine();
                break;
            case Step::writeGlyph: {
                const auto code = input.ConsumeIntegral<std::uint8_t>();
                alphabet_.allowGlyph(code);
                console_.writeGlyph(code);
                break;
            }
            case Step::writeNumber:
                console_.writeNumber(input.ConsumeFloatingPoint<float>());
                break;
            case Step::setColours: {
                const int foreground = input.ConsumeIntegralInRange(-1, 32);
                const int background = input.ConsumeIntegralInRange(-1, 16);
                console_.setColours(foreground, background);
                alphabet_.allowAttribute(console_.attribute());
                break;
            }
            case Step::positionCursor:
                console_.positionCursor(
                    input.ConsumeIntegralInRange(0, screenRows + 1),
                    input.ConsumeIntegralInRange(0, doomtools::picbatch::screenColumns + 1));
                break;
            case Step::toggleKeyLine:
                // The program shows the key line only while a line is typed in the window.
                if (console_.row() < screenRows) console_.toggleKeyLine();
                break;
            case Step::clearScreen:
                console_.clearScreen();
                break;
            case Step::reclaimFromChild:
                console_.reclaimFromChild(input.ConsumeIntegralInRange(-2, screenRows + 2),
                                          input.ConsumeIntegralInRange(-2, 83));
                break;
        }
    }

    std::string text(FuzzedDataProvider& input) {
        std::string bytes = input.ConsumeRandomLengthString(512);
        for (char byte : bytes) {
            if (!acts(static_cast<std::uint8_t>(byte))) alphabet_.allowGlyph(byte);
            // Code 12 clears the screen, which draws the key line afresh in the colours in force.
            if (byte == 12) keyLineRedrawn_ = true;
        }
        return bytes;
    }

    void check(Step step) {
        const bool redrawn = std::exchange(keyLineRedrawn_, false);
        doomtools::picbatch::fuzz::checkPrintPosition(console_);
        alphabet_.check(console_);
        // The print path scrolls the window only; row 25 never moves.
        doomtools::picbatch::fuzz::checkScrolls(console_, doomtools::picbatch::windowBottom);
        if (!console_.keyLineShown()) return;
        const auto& keyLine = console_.cells()[screenRows - 1];
        if (step == Step::toggleKeyLine || step == Step::clearScreen || redrawn) {
            keyLine_ = keyLine;
            return;
        }
        require(keyLine == keyLine_, "printing reached the key line");
    }

    Console console_;
    CellAlphabet alphabet_;
    std::array<doomtools::picbatch::Cell, doomtools::picbatch::screenColumns> keyLine_{};
    bool keyLineRedrawn_ = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    Printing printing;
    while (input.remaining_bytes() > 0) printing.take(input);
    return 0;
}
