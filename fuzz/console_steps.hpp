#pragma once
// The steps the console fuzz target takes, by the number its input gives for each; the seed
// writer lays its inputs out by the same numbers.

#include <cstdint>

enum class ConsoleStep : std::uint8_t {
    write,
    writeLine,
    writeRaw,
    teletype,
    endLine,
    writeGlyph,
    writeNumber,
    setColours,
    positionCursor,
    toggleKeyLine,
    clearScreen,
    reclaimFromChild,
    kMaxValue = reclaimFromChild,  // for FuzzedDataProvider::ConsumeEnum
};
