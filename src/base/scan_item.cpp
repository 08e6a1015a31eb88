#include "base/scan_item.hpp"

namespace doomtools {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

std::size_t skipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && isBlank(text[at])) ++at;
    return at;
}

std::optional<char> characterAt(std::string_view text, std::size_t at) {
    if (at < text.size()) return text[at];
    return std::nullopt;
}

}  // namespace

ScannedItem scanItem(std::string_view text) {
    std::size_t at = skipBlanks(text, 0);
    if (at < text.size() && text[at] == '"') {
        std::size_t close = text.find('"', at + 1);
        if (close == std::string_view::npos) return {Text(text.substr(at + 1)), std::nullopt};
        Text value(text.substr(at + 1, close - at - 1));
        return {value, characterAt(text, skipBlanks(text, close + 1))};
    }
    std::size_t comma = text.find(',', at);
    std::size_t end = comma == std::string_view::npos ? text.size() : comma;
    // Only spaces are trimmed from the end: a trailing tab belongs to the value.
    std::size_t last = end;
    while (last > at && text[last - 1] == ' ') --last;
    return {Text(text.substr(at, last - at)), characterAt(text, comma)};
}

}  // namespace doomtools
