#pragma once
// A child command's terminal output turned into cells of the screen model. The child sees a
// terminal of 80 x 25 whose cursor starts at the console's print position; what it draws
// goes straight into the console, full-width scrolls as console scrolls.
//
// A pending wrap (print position column 81) is handed over as what a terminal has after
// writing its last column: the cursor stands in column 80 and the next character goes to
// the start of the next row, while a carriage return goes back to the start of this one.
// A child that leaves such a wrap pending itself hands back the start of the next row, the
// screen scrolled if needed, as a PC screen moves its cursor on at once. The child's colours
// start as light grey on black.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "screen/console.hpp"

namespace doomtools::picbatch {

struct ScreenPlace {
    int row;     // 1-25
    int column;  // 1-80
    bool operator==(const ScreenPlace&) const = default;
};

class ChildScreen {
  public:
    // answer receives what the terminal says back to the child (cursor reports and the like).
    ChildScreen(Console& console, std::function<void(std::string_view)> answer);
    ~ChildScreen();
    ChildScreen(const ChildScreen&) = delete;
    ChildScreen& operator=(const ChildScreen&) = delete;

    void feed(std::string_view output);

    // Where the child's cursor stands now, for showing it (a pending wrap shows in column 80).
    ScreenPlace cursor() const;
    // Where the child left the cursor, a pending wrap resolved. Ends the screen: what is fed
    // after it is ignored.
    ScreenPlace finalCursor();
    // The last line of text the child wrote (see last_line.hpp), UTF-8.
    std::string lastLine() const;

  private:
    struct Bridge;
    std::unique_ptr<Bridge> bridge_;
};

// A line in the colours the child's output starts with, where that output would have stood:
// what is said in the place of a child that could not be started.
void writeLineAsChild(Console& console, std::string_view line);

}  // namespace doomtools::picbatch
