// Arbitrary list-file bytes read entry by entry, from a source that keeps the reader to the
// byte-source contract. The first input byte says whether the source may be read ahead after
// a line end (a file) or not (the keyboard).
//
// What must hold whatever the bytes: the reader pushes back only right after a delivered
// byte and at most once between two reads; every entry consumes bytes, so the reading ends;
// an entry never holds a NUL or reaches the string limit; the only errors are the end of the
// data (and every read after it raises it again) and the over-long entry.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <optional>
#include <span>

#include "base/run_error.hpp"
#include "base/text.hpp"
#include "breach.hpp"
#include "dosfs/read_file_item.hpp"

namespace {

using picbatch::fuzz::require;

class StrictSource final : public picbatch::CharSource {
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    StrictSource source(std::span(data + 1, size - 1), (data[0] & 1) != 0);
    for (;;) {
        const std::size_t before = source.position();
        try {
            const picbatch::Text entry = picbatch::readFileItem(source);
            require(source.position() > before, "an entry read from no bytes");
            require(entry.find('\0') == picbatch::Text::npos, "a NUL in an entry");
            require(entry.size() < picbatch::maxTextLength, "an entry past the string limit");
        } catch (const picbatch::RunError& error) {
            if (error.number() == picbatch::illegalFunctionCall) continue;
            require(error.number() == picbatch::inputPastEndOfFile, "an unexpected error");
            break;
        }
    }
    for (int again = 0; again < 2; ++again) {
        try {
            picbatch::readFileItem(source);
            picbatch::fuzz::breach("an entry after the end of the data");
        } catch (const picbatch::RunError& error) {
            require(error.number() == picbatch::inputPastEndOfFile, "another error after the end");
        }
    }
    return 0;
}
