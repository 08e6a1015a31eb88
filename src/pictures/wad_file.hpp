#pragma once
// A WAD file: its directory read and checked against the file, lumps looked up as the game
// does, and updated in place so that a process killed at any moment leaves either the old
// WAD or the new one whole.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace dmgraph {

struct LumpEntry {
    std::int32_t offset = 0;
    std::int32_t size = 0;
    std::string name;  // as stored, without the NUL padding; up to 8 bytes
    bool operator==(const LumpEntry&) const = default;
};

// The calls an update makes on the open file, replaceable so that tests can stop an update
// after any one of them, as a kill would.
struct WadWriteCalls {
    std::function<ssize_t(int, const void*, std::size_t, off_t)> pwrite;
    std::function<int(int)> fsync;
};
WadWriteCalls systemWriteCalls();

class WadFile {
  public:
    // Reads and checks the header and the directory: every entry inside the file, the
    // directory too. For update, the file is opened for writing and locked (flock) for as
    // long as this object lives. FormatError for a damaged WAD; std::system_error when the
    // file cannot be opened, read or locked.
    static WadFile open(const std::string& path, bool forUpdate,
                        WadWriteCalls calls = systemWriteCalls());

    WadFile(WadFile&&) noexcept;
    WadFile& operator=(WadFile&&) noexcept;
    ~WadFile();

    const std::string& id() const { return id_; }  // "IWAD", "PWAD" or whatever was stored
    const std::vector<LumpEntry>& entries() const { return entries_; }

    // The last entry whose name equals `name` ignoring case, as the game looks lumps up.
    std::optional<std::size_t> find(std::string_view name) const;
    std::vector<std::uint8_t> read(std::size_t index) const;

    // Whether the entry lies between flat markers (F_START or FF_START to F_END or FF_END).
    bool isFlat(std::size_t index) const;
    // Where a new flat goes: the index of the closing flat marker; none without markers.
    std::optional<std::size_t> newFlatPosition() const;

    // Points entry `index` at `data`, appended to the file with a new directory; only then
    // is the header switched to it. The entry keeps its place and name.
    void replace(std::size_t index, std::span<const std::uint8_t> data);
    // Adds an entry named `name` (stored in upper case) before `position` (entries().size()
    // appends), in the same way.
    void insert(std::size_t position, std::string_view name, std::span<const std::uint8_t> data);

  private:
    WadFile() = default;

    int fd_ = -1;
    std::int64_t fileSize_ = 0;
    std::string id_;
    std::vector<LumpEntry> entries_;
    WadWriteCalls calls_;
};

// Rewrites the WAD without dead bytes: every lump in directory order, the directory last, to
// a temporary file in the same directory, synced, then renamed over the original (mode
// kept). Lumps that share their data keep sharing it.
void compactWad(const std::string& path);

}  // namespace dmgraph
