#pragma once
// What the renderer needs to know to bring the terminal up to date: the cells, the cursor,
// and what happened since the last look (scrolls, bells).

#include "screen/console.hpp"

namespace doomtools::picbatch {

struct Frame {
    const CellGrid* cells = nullptr;
    int cursorRow = 1;     // 1-25
    int cursorColumn = 1;  // 1-80 (a pending wrap shows the cursor in column 80)
    bool cursorVisible = false;
    CursorShape cursorShape = CursorShape::underline;
    ScrollLog scrolls;
    int beeps = 0;
};

}  // namespace doomtools::picbatch
