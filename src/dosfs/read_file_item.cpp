#include "dosfs/read_file_item.hpp"

#include <array>
#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "base/run_error.hpp"
#include "base/scan_item.hpp"

namespace doomtools {
namespace {

constexpr std::uint8_t lineFeed = 10;
constexpr std::uint8_t carriageReturn = 13;
constexpr std::uint8_t space = 32;
constexpr std::uint8_t quote = 34;
constexpr std::uint8_t comma = 44;

// The raw characters of one entry, kept in pieces of 255 that are joined as they fill. The
// joined text and one end mark must fit in a string of 32767 characters.
class GatheredText {
  public:
    void append(std::uint8_t byte) {
        piece_[used_++] = static_cast<char>(byte);
        if (used_ == piece_.size()) joinPiece();
    }

    Text finish() {
        joinPiece();
        return std::move(joined_);
    }

  private:
    void joinPiece() {
        if (joined_.size() + used_ + 1 > maxTextLength) raiseError(illegalFunctionCall);
        try {
            joined_.append(piece_.data(), used_);
        } catch (const std::bad_alloc&) {
            raiseError(outOfStringSpace);
        }
        used_ = 0;
    }

    std::array<char, 255> piece_{};
    std::size_t used_ = 0;
    Text joined_;
};

std::optional<std::uint8_t> skipSpaces(CharSource& source, std::optional<std::uint8_t> byte) {
    while (byte && *byte == space) byte = source.nextChar();
    return byte;
}

// After a carriage return: a line feed right behind it belongs to the same line end. A source
// that would wait for the next byte (the keyboard) is not asked.
void finishLineEnd(CharSource& source) {
    if (!source.readsAheadAfterLineEnd()) return;
    std::optional<std::uint8_t> byte = source.nextChar();
    if (byte && *byte != lineFeed) source.pushBack();
}

// Gathers one entry whose first byte is in hand. Returns whether the entry ended at a
// carriage return, so that its line end still has to be finished.
bool gather(CharSource& source, std::uint8_t first, GatheredText& text) {
    bool quoted = first == quote;
    std::uint8_t closing = quoted ? quote : comma;
    std::optional<std::uint8_t> byte = first;
    if (quoted) {
        text.append(quote);
        byte = source.nextChar();
    }
    while (byte) {
        std::uint8_t b = *byte;
        if (!quoted && b == carriageReturn) return true;
        if (!quoted && b == lineFeed) {
            // A line feed does not end an entry: it goes, with the line feeds right after it
            // and one carriage return after those.
            do byte = source.nextChar();
            while (byte && *byte == lineFeed);
            if (byte && *byte == carriageReturn) byte = source.nextChar();
            continue;
        }
        if (b == closing) break;
        if (b != 0) text.append(b);
        byte = source.nextChar();
    }
    if (byte && !quoted) return false;  // ended by its comma, which is consumed

    // After a closing quote or the end of the data: up to the next separator.
    byte = skipSpaces(source, source.nextChar());
    if (!byte || *byte == comma) return false;
    if (*byte == carriageReturn) return true;
    // Text after a closing quote stays in the source and begins the next entry.
    source.pushBack();
    return false;
}

// Writing an entry back: what the reader would take apart.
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

Text readFileItem(CharSource& source) {
    std::optional<std::uint8_t> first = skipSpaces(source, source.nextChar());
    if (!first) raiseError(inputPastEndOfFile);
    GatheredText text;
    if (gather(source, *first, text)) finishLineEnd(source);
    return scanItem(text.finish()).value;
}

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
