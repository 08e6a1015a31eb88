#pragma once
// WAD files for tests, built byte by byte: lumps in the order they are added, each entry
// pointing at its own bytes unless told otherwise, the directory last. Damaged WADs are made
// by patching the bytes it returns.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace doomtools::dmgraph::test {

inline std::vector<std::uint8_t> toBytes(std::string_view text) {
    return {text.begin(), text.end()};
}
inline std::string toText(std::span<const std::uint8_t> bytes) {
    return {bytes.begin(), bytes.end()};
}

inline void putInt32(std::string& bytes, std::size_t at, std::int32_t value) {
    auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(bits >> (8 * i));
}
inline std::int32_t int32At(std::string_view bytes, std::size_t at) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    }
    return static_cast<std::int32_t>(bits);
}

inline std::string readWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline std::string readStart(const std::filesystem::path& path, std::size_t count) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(count, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

class WadBuilder {
  public:
    struct Entry {
        std::string name;  // up to 8 bytes, stored NUL-padded
        std::int32_t offset = 0;
        std::int32_t size = 0;
    };

    explicit WadBuilder(std::string id = "PWAD") : id_(std::move(id)) {}

    WadBuilder& lump(std::string name, std::string_view data) {
        entries_.push_back({std::move(name), nextOffset(), static_cast<std::int32_t>(data.size())});
        data_.append(data);
        return *this;
    }
    WadBuilder& lump(std::string name, std::span<const std::uint8_t> data) {
        return lump(std::move(name),
                    std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    }
    // A size-0 entry; its offset is the next lump's, as the IWADs have it, unless given.
    WadBuilder& marker(std::string name) {
        entries_.push_back({std::move(name), nextOffset(), 0});
        return *this;
    }
    WadBuilder& marker(std::string name, std::int32_t offset) {
        entries_.push_back({std::move(name), offset, 0});
        return *this;
    }
    // An entry over `size` bytes of entry `of`'s data from `skip` on: lumps sharing bytes.
    WadBuilder& alias(std::string name, std::size_t of, std::int32_t skip, std::int32_t size) {
        entries_.push_back({std::move(name), entries_.at(of).offset + skip, size});
        return *this;
    }
    WadBuilder& alias(std::string name, std::size_t of) {
        return alias(std::move(name), of, 0, entries_.at(of).size);
    }
    // Bytes no entry refers to, as an earlier update leaves them.
    WadBuilder& deadBytes(std::size_t count) {
        data_.append(count, '\xDD');
        return *this;
    }

    const std::vector<Entry>& entries() const { return entries_; }
    std::int32_t directoryOffset() const { return nextOffset(); }

    std::string bytes() const {
        std::string wad = id_.substr(0, 4);
        wad.resize(12, '\0');
        putInt32(wad, 4, static_cast<std::int32_t>(entries_.size()));
        putInt32(wad, 8, directoryOffset());
        wad += data_;
        for (const Entry& entry : entries_) {
            std::string raw(16, '\0');
            putInt32(raw, 0, entry.offset);
            putInt32(raw, 4, entry.size);
            std::copy_n(entry.name.begin(), std::min<std::size_t>(entry.name.size(), 8),
                        raw.begin() + 8);
            wad += raw;
        }
        return wad;
    }

    std::filesystem::path write(const std::filesystem::path& path) const {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        std::string wad = bytes();
        out.write(wad.data(), static_cast<std::streamsize>(wad.size()));
        return path;
    }

  private:
    std::int32_t nextOffset() const { return static_cast<std::int32_t>(12 + data_.size()); }

    std::string id_;
    std::string data_;
    std::vector<Entry> entries_;
};

}  // namespace doomtools::dmgraph::test
