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
    // long as this object lives; a WAD another program holds locked is refused at once rather
    // than waited for. FormatError for a damaged WAD or one that is no regular file;
    // std::system_error when the file cannot be opened, read or locked.
    static WadFile open(const std::string& path, bool forUpdate,
                        WadWriteCalls calls = systemWriteCalls());

    WadFile(WadFile&&) noexcept;
    WadFile& operator=(WadFile&&) noexcept;
    ~WadFile();

    const std::string& id() const { return id_; }  // "IWAD", "PWAD" or whatever was stored
    const std::vector<LumpEntry>& entries() const { return entries_; }

    // The last entry whose name equals `name` ignoring case, as the game looks lumps up.
    std::optional<std::size_t> find(std::string_view name) const;
    // A marker reads as nothing, whatever its offset. FormatError if the file has shrunk.
    std::vector<std::uint8_t> read(std::size_t index) const;

    // The flats are the entries strictly between one pair of flat markers, either spelling
    // at either end (F_START or FF_START, then F_END or FF_END): the last closing marker, as
    // the game's last-match lookup finds F_END, and the last opening marker before it. An
    // opening marker after that closing one, or a marker without its partner, opens nothing.
    bool isFlat(std::size_t index) const;
    // Where a new flat goes: the index of that closing marker; none without a pair.
    std::optional<std::size_t> newFlatPosition() const;

    // Points entry `index` at `data`, appended to the file with a new directory; only then
    // is the header switched to it. The entry keeps its place and name. Bytes past everything
    // the header refers to are what a killed update left: they are cut off first, so the
    // file grows by the data and one directory, whatever its size.
    // FormatError when the file would pass the largest offset a WAD can hold, or a lump
    // overlaps the header's lump count and directory offset (the switch would change it);
    // std::system_error when a write or sync fails; std::logic_error for a WAD opened for
    // reading, or after a failure while the header was being switched.
    void replace(std::size_t index, std::span<const std::uint8_t> data);
    // Adds an entry named `name` (stored in upper case) before `position` (entries().size()
    // appends), in the same way. FormatError for a name the directory cannot hold.
    void insert(std::size_t position, std::string_view name, std::span<const std::uint8_t> data);

  private:
    WadFile() = default;
    void update(std::vector<LumpEntry> entries, std::span<const std::uint8_t> data);

    int fd_ = -1;
    bool forUpdate_ = false;
    // Set while the header is being switched: if that write fails, which header the file
    // holds is unknown, and appending after the wrong one could overwrite the live directory.
    bool headerUncertain_ = false;
    std::int64_t fileSize_ = 0;
    std::int64_t dataEnd_ = 0;  // past the header, the directory and every lump
    std::string id_;
    std::vector<LumpEntry> entries_;
    WadWriteCalls calls_;
};

// Rewrites the WAD without dead bytes: every lump in directory order, the directory last, to
// a temporary file in the same directory, synced, then renamed over the original (mode and,
// where permitted, owner kept), and the directory synced. Lumps that share their data keep
// sharing it; markers point at the next lump's data, or 0 after the last one. The WAD stays
// locked as for an update meanwhile; on any failure the temporary file is removed and the
// original is untouched.
void compactWad(const std::string& path, const WadWriteCalls& calls = systemWriteCalls());

}  // namespace dmgraph
