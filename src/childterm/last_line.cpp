#include "childterm/last_line.hpp"

namespace doomtools::picbatch {
namespace {

constexpr std::string_view blanks = " \t";
constexpr std::string_view cutMark = "...";

std::string_view trimmed(std::string_view line) {
    const std::size_t first = line.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(blanks) - first + 1);
}

}  // namespace

void LastLine::character(std::string_view bytes) {
    // Blanks before the first character would only take the room of the ones that matter.
    if (current_.empty() && blanks.find(bytes) != std::string_view::npos) return;
    // One more than is kept, so that the line is known to have been cut.
    if (characters_ > longestLine) return;
    ++characters_;
    if (characters_ <= longestLine) current_ += bytes;
}

void LastLine::control(unsigned char byte) {
    switch (byte) {
        case '\r':
        case '\n':
        case '\v':
        case '\f':
            endLine();
            return;
        case '\0':
            return;
        default:
            character(std::string_view(reinterpret_cast<const char*>(&byte), 1));
    }
}

std::string LastLine::text() const {
    std::string line = shown(current_);
    return line.empty() ? last_ : line;
}

void LastLine::endLine() {
    std::string line = shown(current_);
    if (!line.empty()) last_ = std::move(line);
    current_.clear();
    characters_ = 0;
}

std::string LastLine::shown(std::string_view line) const {
    std::string text(trimmed(line));
    if (!text.empty() && characters_ > longestLine) text += cutMark;
    return text;
}

}  // namespace doomtools::picbatch
