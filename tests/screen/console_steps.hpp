/*
 * Wraps console calls in function objects that keep their own copies of the arguments, so a test
 * table can store a sequence of calls and replay it later. Building a step touches no console; the
 * effects come when the list is run, in order, on the console passed in.
 */
#pragma once
// Console calls as values, so that a table row can say what is printed in a few words.

#include <functional>
#include <string>
#include <vector>

#include "screen/console.hpp"

namespace doomtools::picbatch::test {

using Step = std::function<void(Console&)>;
using Steps = std::vector<Step>;

inline Step write(std::string text) {
    return [text](Console& console) { console.write(text); };
}
inline Step writeLine(std::string text) {
    return [text](Console& console) { console.writeLine(text); };
}
inline Step raw(std::string text) {
    return [text](Console& console) { console.writeRaw(text); };
}
inline Step number(float value) {
    return [value](Console& console) { console.writeNumber(value); };
}
// The int parameter lets a case pass a character literal or a plain code.
inline Step glyph(int code) {
    return [code](Console& console) { console.writeGlyph(static_cast<std::uint8_t>(code)); };
}
inline Step at(int row, int column) {
    return [row, column](Console& console) { console.positionCursor(row, column); };
}
inline Step endLine() {
    return [](Console& console) { console.endLine(); };
}

inline void run(Console& console, const Steps& steps) {
    for (const Step& step : steps) step(console);
}

inline std::string repeat(std::size_t count, char code) {
    return std::string(count, code);
}

}  // namespace doomtools::picbatch::test
