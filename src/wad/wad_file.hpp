#pragma once
// A WAD file: its directory read and checked against the file, lumps looked up as the game
// does, and updated in place so that a process killed at any moment leaves either the old
// WAD or the new one whole.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "base/beside_file.hpp"
#include "base/unique_fd.hpp"
#include "wad/wad_names.hpp"

namespace doomtools::dmgraph {

// As large as an entry of the directory on disk, which is read straight into an array of them.
struct LumpEntry {
    std::int32_t offset = 0;
    std::int32_t size = 0;
    LumpName name;
    bool operator==(const LumpEntry&) const = default;
};

int systemFtruncate(int fd, off_t length);

// The calls an update or a rewrite makes on the files, replaceable so that tests can stop it
// after any one of them, as a kill would, or fail one, as a full disk would.
struct WadWriteCalls {
    std::function<ssize_t(int, const void*, std::size_t, off_t)> pwrite;
    std::function<int(int)> fsync;
    std::function<int(int, off_t)> ftruncate = systemFtruncate;
    std::function<int(int, int)> flock = systemFlock;
    std::function<int(const char*, const char*)> rename = systemRename;
    std::function<int(int, int, const char*)> linkUnnamed = systemLinkUnnamed;
};
WadWriteCalls systemWriteCalls();

// The parts of the directory that the game reads by place rather than by name: a lump between
// a pair of these markers is a sprite, a flat or a wall patch to it.
enum class WadNamespace { none, sprites, flats, patches };

// The names of a new pair of markers around a namespace. In a WAD loaded after the game's own,
// the doubled opening (SS_START, FF_START) keeps the game's own opening marker the one its
// last-match lookup finds, so that its namespace runs on into this one's.
struct MarkerPair {
    std::string_view opening;
    std::string_view closing;
};
MarkerPair newMarkersFor(WadNamespace space);

class WadFile {
  public:
    // Reads and checks the header and the directory: an IWAD or PWAD identification, every
    // entry inside the file, the directory too. For update, the file is opened for writing
    // and locked (flock) for as long as this object lives; a WAD another program holds locked
    // is refused at once rather than waited for, as being read when only shared locks are
    // held, and leftovers of rewrites killed beside it are removed; opened for reading, only
    // the WAD itself is touched. FormatError for a damaged WAD, one with another
    // identification or one that is no regular file; std::system_error when the file cannot
    // be opened, read or locked.
    static WadFile open(const std::string& path, bool forUpdate,
                        WadWriteCalls calls = systemWriteCalls());

    WadFile(WadFile&&) noexcept = default;
    WadFile& operator=(WadFile&&) noexcept = default;

    const std::string& id() const { return id_; }  // "IWAD" or "PWAD"
    const std::vector<LumpEntry>& entries() const { return entries_; }
    std::int64_t fileSize() const { return fileSize_; }
    // The header, the directory and each byte some lump refers to, once: the size a rewrite
    // gives the file.
    std::int64_t compactSize() const;

    // The last entry whose name equals `name` ignoring case, as the game looks lumps up.
    std::optional<std::size_t> find(std::string_view name) const;
    // A marker reads as nothing, whatever its offset. FormatError if the file has shrunk.
    std::vector<std::uint8_t> read(std::size_t index) const;

    // A namespace is the entries strictly between one pair of its markers, either spelling
    // at either end (for flats F_START or FF_START, then F_END or FF_END; S_ and SS_ for
    // sprites, P_ and PP_ for patches): the last closing marker, as the game's last-match
    // lookup finds F_END, and the last opening marker before it. An opening marker after that
    // closing one, or a marker without its partner, opens nothing. Flats come first where
    // pairs overlap, since a flat is raw bytes that no other reading fits.
    WadNamespace namespaceOf(std::size_t index) const;
    bool isFlat(std::size_t index) const { return namespaceOf(index) == WadNamespace::flats; }
    // Where a new lump of `space` goes, at its end: the index of that closing marker; none
    // without a pair (or for no namespace).
    std::optional<std::size_t> namespaceEnd(WadNamespace space) const;

    // Points entry `index` at `data`, appended after the end of the file with a new
    // directory; only then is the header switched to it. The entry keeps its place and name.
    // Nothing the file held is overwritten, so a program still reading at the offsets of an
    // older directory reads what it read before. A failure before the switch cuts the file
    // back to the length it had, never shorter.
    // FormatError when the file would pass the largest offset a WAD can hold, or a lump
    // overlaps the header's lump count and directory offset (the switch would change it);
    // std::system_error when a write or sync fails; std::logic_error for a WAD opened for
    // reading, or after a failure while the header was being switched.
    void replace(std::size_t index, std::span<const std::uint8_t> data);
    // Adds an entry named `name` (stored in upper case) before `position` (entries().size()
    // appends), in the same way; with `enclosing`, inside a new pair of those markers, all in
    // the one update. FormatError for a name the directory cannot hold.
    void insert(std::size_t position, std::string_view name, std::span<const std::uint8_t> data,
                std::optional<MarkerPair> enclosing = std::nullopt);
    // Takes entry `index` out of the directory, in the same way: its bytes stay where they
    // are, unreferenced, for any program still reading at the old offsets.
    void erase(std::size_t index);

    // From now on replace(), insert() and erase() change only the directory held here and keep
    // their data for later, so that a whole batch of them becomes one update of the file:
    // entries(), find(), read() and the namespaces show each change at once, so that the
    // second new sprite of a batch goes inside the markers the first one made. A change that
    // would take the WAD past the largest offset is refused (FormatError) and leaves the
    // others. Nothing reaches the file until commitStaged(); destroyed without it, the WAD is
    // as it was.
    void stageUpdates();
    // Whether a staged change waits for commitStaged().
    bool hasStaged() const { return stagedChange_; }
    // Writes every staged change in one update, as replace() writes one (appended with a new
    // directory and the header switched, or rewritten past the growth limit), and ends the
    // staging. On failure the directory held here is the file's again, and so is the file.
    void commitStaged();

    // From now on, an update that would leave the file larger than growthLimit() of its new
    // compact size and the lump it writes rewrites it instead, as compact() does, with the
    // update in it: the file stays near its compact size however many updates follow, and
    // never needs a manual rewrite.
    // A WAD whose directory takes no new file (one the user may not write, or read-only)
    // cannot be rewritten there: its update is appended instead, as without this, so that
    // the insert still works and the file only grows. compactionRefusal() then tells why.
    void keepNearCompactSize() { nearCompactSize_ = true; }
    // Why the last update that should have rewritten the WAD appended instead ("cannot create
    // a new file beside it: Permission denied"); nothing when none did.
    const std::optional<std::string>& compactionRefusal() const { return compactionRefusal_; }
    // A quarter of dead bytes over the compact size, and room for the new lump, so that a WAD
    // of a few lumps is not rewritten by every update.
    static std::int64_t growthLimit(std::int64_t compactSize, std::int64_t newLump);

    // Rewrites the WAD without dead bytes: every lump in directory order, the directory last,
    // to a new file in the same directory, synced, then renamed over the WAD (mode and, where
    // permitted, owner kept), and the directory synced. Each byte is copied once, however
    // lumps overlap, and lumps that share bytes keep sharing them; markers point at the next
    // lump's data, or 0 after the last one. The rename gives the name a new file, locked as
    // the old one was until then: a program holding the old file keeps reading it unchanged,
    // and other hard links keep naming it. On any failure the WAD is untouched and the new
    // file is gone; a kill leaves at most a locked-nowhere file that the next open for update
    // removes.
    void compact();

  private:
    WadFile() = default;
    void update(std::vector<LumpEntry> entries, std::span<const std::uint8_t> data);
    void stage(std::vector<LumpEntry> entries, std::span<const std::uint8_t> data);
    // Where the next lump's data goes: after the file and whatever is staged to follow it.
    std::int32_t nextDataOffset() const;
    void append(std::vector<LumpEntry> entries, std::span<const std::uint8_t> data);
    // `entries` may point at `data` as if it had been appended at the end of the file. With
    // `mayAppend`, a new file that cannot be made beside the WAD makes it an append.
    void rewrite(std::vector<LumpEntry> entries, std::span<const std::uint8_t> data,
                 bool mayAppend = false);

    UniqueFd fd_;  // closing it also releases the lock
    void takeEntries(std::vector<LumpEntry> entries);

    bool forUpdate_ = false;
    bool nearCompactSize_ = false;
    std::optional<std::string> compactionRefusal_;
    // Set while the header is being switched: if that write fails, which header the file
    // holds is unknown, and appending after the wrong one could overwrite the live directory.
    bool headerUncertain_ = false;
    std::int64_t fileSize_ = 0;
    std::string path_;  // the file itself, through any symbolic link: where a rewrite goes
    std::string id_;
    // Set through takeEntries(), so that the markers' places always match the entries.
    std::vector<LumpEntry> entries_;
    struct MarkedRange {
        std::size_t opening;
        std::size_t closing;
    };
    // By WadNamespace, none left out.
    std::array<std::optional<MarkedRange>, 3> namespaces_;
    WadWriteCalls calls_;
    // While staging: the data of the staged changes, in the order it goes after the end of the
    // file, and the directory the file holds meanwhile.
    bool staging_ = false;
    bool stagedChange_ = false;
    std::vector<std::uint8_t> staged_;
    std::vector<LumpEntry> fileEntries_;
};

// Writes a WAD of no lumps, a PWAD, at `path`, whole or not at all: a file of that name that
// exists, or appears meanwhile, is left as it is and refused (std::system_error with
// file_exists). std::system_error when the directory does not take the file.
void createEmptyWad(const std::string& path, const WadWriteCalls& calls = systemWriteCalls());

// Opens the WAD for update and rewrites it, as WadFile::compact does.
void compactWad(const std::string& path, const WadWriteCalls& calls = systemWriteCalls());

}  // namespace doomtools::dmgraph
