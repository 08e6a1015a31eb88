#pragma once
// Screens as 25 strings of 80 codes, so that a test can state a whole screen in a few texts.

#include <string>
#include <vector>

#include "screen/console.hpp"

namespace doomtools::picbatch::test {

struct Placement {
    int row;
    int column;
    std::string text;  // wraps on to the next row past column 80
};

inline std::vector<std::string> screenWith(const std::vector<Placement>& placements) {
    std::vector<std::string> rows(screenRows, std::string(screenColumns, ' '));
    for (const Placement& placement : placements) {
        int place = (placement.row - 1) * screenColumns + placement.column - 1;
        for (char code : placement.text) {
            rows[place / screenColumns][place % screenColumns] = code;
            ++place;
        }
    }
    return rows;
}

inline std::vector<std::string> screenOf(const Console& console) {
    std::vector<std::string> rows;
    for (int row = 1; row <= screenRows; ++row) rows.push_back(console.rowText(row));
    return rows;
}

}  // namespace doomtools::picbatch::test
