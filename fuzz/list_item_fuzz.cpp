// Arbitrary list-file bytes read entry by entry, from a source that keeps the reader to the
// byte-source contract. The first input byte says whether the source may be read ahead after
// a line end (a file) or not (the keyboard).
//
// What must hold whatever the bytes: the reader pushes back only right after a delivered
// byte and at most once between two reads; every entry consumes bytes, so the reading ends;
// an entry never holds a NUL or reaches the string limit; the only errors are the end of the
// data (and every read after it raises it again) and the over-long entry. And plain lines
// from a file (printable ASCII without quotes or commas, ended by CR LF or CR) give one entry
// per line without its blanks around, a last line without its line end only when it holds
// more than blanks.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.hpp"
#include "base/text.hpp"
#include "breach.hpp"
#include "dosfs/read_file_item.hpp"

namespace {

using doomtools::picbatch::fuzz::require;

class StrictSource final : public doomtools::CharSource {
  public:
    StrictSource(std::span<const std::uint8_t> bytes, bool readsAhead)
        : bytes_(bytes), readsAhead_(readsAhead) {}

    std::optional<std::uint8_t> nextChar() override {
        mayPushBack_ = position_ < bytes_.size();
        if (!mayPushBack_) return std::nullopt;
        return bytes_[position_++];
    }

    void pushBack() override {
        require(mayPushBack_, "a push back without a byte delivered just before");
        mayPushBack_ = false;
        --position_;
    }

    bool readsAheadAfterLineEnd() const override { return readsAhead_; }

    std::size_t position() const { return position_; }

  private:
    std::span<const std::uint8_t> bytes_;
    bool readsAhead_;
    std::size_t position_ = 0;
    bool mayPushBack_ = false;
};

bool isPlainLines(std::span<const std::uint8_t> bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const std::uint8_t byte = bytes[i];
        if (byte == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
        if (byte == '\r' || byte == '\n') continue;
        if (byte < 0x20 || byte > 0x7E || byte == '"' || byte == ',') return false;
    }
    return true;
}

std::string withoutBlanksAround(std::string_view line) {
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return std::string(line.substr(first, line.find_last_not_of(' ') - first + 1));
}

std::vector<std::string> plainLineEntries(std::span<const std::uint8_t> bytes) {
    std::vector<std::string> entries;
    std::string line;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') continue;
        if (bytes[i] != '\r') {
            line += static_cast<char>(bytes[i]);
            continue;
        }
        entries.push_back(withoutBlanksAround(line));
        line.clear();
    }
    if (std::string last = withoutBlanksAround(line); !last.empty()) entries.push_back(last);
    return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> file(data + 1, size - 1);
    const bool readsAhead = (data[0] & 1) != 0;
    StrictSource source(file, readsAhead);
    std::vector<std::string> entries;
    for (;;) {
        const std::size_t before = source.position();
        try {
            const doomtools::Text entry = doomtools::readFileItem(source);
            require(source.position() > before, "an entry read from no bytes");
            require(entry.find('\0') == doomtools::Text::npos, "a NUL in an entry");
            require(entry.size() < doomtools::maxTextLength, "an entry past the string limit");
            entries.push_back(entry);
        } catch (const doomtools::RunError& error) {
            if (error.number() == doomtools::illegalFunctionCall) continue;
            require(error.number() == doomtools::inputPastEndOfFile, "an unexpected error");
            break;
        }
    }
    if (readsAhead && isPlainLines(file)) {
        require(entries == plainLineEntries(file), "plain lines read as other entries");
    }
    for (int again = 0; again < 2; ++again) {
        try {
            doomtools::readFileItem(source);
            doomtools::picbatch::fuzz::breach("an entry after the end of the data");
        } catch (const doomtools::RunError& error) {
            require(error.number() == doomtools::inputPastEndOfFile, "another error after the end");
        }
    }
    return 0;
}
