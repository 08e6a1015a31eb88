#pragma once
// Reading the screen model in tests.

#include <string>

#include "screen/console.hpp"

namespace doomtools::picbatch::test {

// The row's characters without the blanks at its end.
inline std::string trimmedRow(const Console& console, int row) {
    std::string text = console.rowText(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The characters from column `from`, `length` of them.
inline std::string textAt(const Console& console, int row, int from, int length) {
    return console.rowText(row).substr(from - 1, length);
}

// True when every cell of [from, from+length) on the row has this attribute.
inline bool attributeRun(const Console& console, int row, int from, int length, int attribute) {
    for (int column = from; column < from + length; ++column) {
        if (console.cell(row, column).attribute != attribute) return false;
    }
    return true;
}

}  // namespace doomtools::picbatch::test
