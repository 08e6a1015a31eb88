// Arbitrary child output, cut into chunks by the input itself, drawn into a console. After
// every chunk the child's cursor must be on the 80 x 25 screen, the console's own print
// position and colours untouched, every cell a glyph a child can draw and every scroll inside
// the screen; the end-of-output probe must hold too. Any breach aborts, so the fuzzer keeps
// the input.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "childterm/child_screen.hpp"
#include "screen/console.hpp"
#include "screen_checks.hpp"

namespace {

using doomtools::picbatch::ChildScreen;
using doomtools::picbatch::Console;
using doomtools::picbatch::screenColumns;
using doomtools::picbatch::ScreenPlace;
using doomtools::picbatch::screenRows;

constexpr std::size_t longestChunk = 4096;  // what one read of the terminal takes at most

[[noreturn]] void breach(const char* what, int row, int column) {
    std::fprintf(stderr, "breach: %s at %d, %d\n", what, row, column);
    std::abort();
}

void checkOnScreen(const char* what, ScreenPlace place) {
    if (place.row < 1 || place.row > screenRows || place.column < 1 ||
        place.column > screenColumns) {
        breach(what, place.row, place.column);
    }
}

// The console starts blank, so a code 0 can only be a control the child got drawn as a glyph:
// the characters a child draws come back as codes of the PC set, a plain space as 32.
void checkCells(Console& console, int row, int column, std::uint8_t attribute) {
    if (console.row() != row || console.column() != column) {
        breach("the console's print position moved", console.row(), console.column());
    }
    if (console.attribute() != attribute) breach("the console's colours changed", row, column);
    doomtools::picbatch::fuzz::checkScrolls(console, screenRows);
    for (int r = 1; r <= screenRows; ++r) {
        for (int c = 1; c <= screenColumns; ++c) {
            if (console.cell(r, c).code == 0) breach("a control drawn as a glyph", r, c);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    Console console;
    console.selectTextMode();
    console.clearScreen();
    int row = input.ConsumeIntegralInRange(1, screenRows);
    int column = input.ConsumeIntegralInRange(1, screenColumns);
    console.positionCursor(row, column);
    const std::uint8_t attribute = console.attribute();

    std::string answers;
    ChildScreen screen(console, [&answers](std::string_view bytes) {
        if (answers.size() < 65536) answers += bytes;
    });
    while (input.remaining_bytes() > 0) {
        std::size_t length = input.ConsumeIntegralInRange<std::size_t>(1, longestChunk);
        std::string chunk = input.ConsumeBytesAsString(length);
        screen.feed(chunk);
        checkOnScreen("the child's cursor", screen.cursor());
        checkCells(console, row, column, attribute);
    }
    checkOnScreen("the final cursor", screen.finalCursor());
    checkCells(console, row, column, attribute);
    return 0;
}
