#pragma once
// Lump names as the game treats them: eight bytes at most, compared ignoring the case of A-Z
// only, so that `[`, `\` and `]` stay distinct from `{`, `|` and `}`.

#include <cstddef>
#include <string>
#include <string_view>

namespace dmgraph {

inline constexpr std::size_t lumpNameLength = 8;

bool sameLumpName(std::string_view a, std::string_view b);

// The name as a new entry stores it: A-Z upper-cased, everything else kept. FormatError for a
// name that is empty, longer than eight bytes or holds a NUL, which the directory cannot hold.
std::string storedLumpName(std::string_view name);

// The name fit for a message: bytes outside printable ASCII written as \xNN.
std::string printableLumpName(std::string_view name);

}  // namespace dmgraph
