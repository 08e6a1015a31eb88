#include "dosfs/list_entry.hpp"

namespace doomtools {
namespace {

constexpr char ctrlZ = 26;

// The blanks the item scan skips before an entry; only spaces are trimmed after one.
bool skippedBefore(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

bool needsQuotes(std::string_view text) {
    if (text.find_first_of(",\r\n") != std::string_view::npos) return true;
    return !text.empty() && (skippedBefore(text.front()) || text.back() == ' ');
}

}  // namespace

std::optional<std::string> listEntryFor(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return std::nullopt;
    if (text.find(ctrlZ) != std::string_view::npos) return std::nullopt;
    if (!needsQuotes(text)) {
        // A quote first would open a quoted entry; anywhere else it is an ordinary character.
        if (text.starts_with('"')) return std::nullopt;
        return std::string(text);
    }
    if (text.find('"') != std::string_view::npos) return std::nullopt;
    return '"' + std::string(text) + '"';
}

}  // namespace doomtools
