#pragma once
// Cuts one item out of a text: blanks, double quotes and commas. Typed answers and list
// entries both go through it.

#include <optional>
#include <string_view>

#include "base/text.hpp"

namespace doomtools {

struct ScannedItem {
    Text value;
    // The first character after the item that is not a blank; empty at the end of the text.
    std::optional<char> follower;
};

ScannedItem scanItem(std::string_view text);

}  // namespace doomtools
