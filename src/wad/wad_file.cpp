#include "wad/wad_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "base/unique_fd.hpp"
#include "wad/format_error.hpp"
#include "wad/wad_io.hpp"
#include "wad/wad_layout.hpp"
#include "wad/wad_names.hpp"
#include "wad/wad_replacement.hpp"

namespace doomtools::dmgraph {
namespace {

// Each namespace's markers, both spellings of each end, in the order of WadNamespace after none.
struct NamespaceMarkers {
    std::array<std::string_view, 2> opening;
    std::array<std::string_view, 2> closing;
};
constexpr std::array<NamespaceMarkers, 3> namespaceMarkers{{
    {{"S_START", "SS_START"}, {"S_END", "SS_END"}},
    {{"F_START", "FF_START"}, {"F_END", "FF_END"}},
    {{"P_START", "PP_START"}, {"P_END", "PP_END"}},
}};

std::size_t slotOf(WadNamespace space) {
    return static_cast<std::size_t>(space) - 1;
}

// Both spellings of one end of a namespace, as the lookup compares names: one number each,
// made once, since every staged change of a batch looks for the markers again.
using MarkerKeys = std::array<std::uint64_t, 2>;
MarkerKeys keysOf(const std::array<std::string_view, 2>& names) {
    return {LumpName(names[0]).foldedKey(), LumpName(names[1]).foldedKey()};
}

bool isOneOf(const LumpEntry& entry, const MarkerKeys& keys) {
    const std::uint64_t key = entry.name.foldedKey();
    return key == keys[0] || key == keys[1];
}

std::system_error systemError(const char* what) {
    return std::system_error(errno, std::generic_category(), what);
}

struct stat statOf(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) throw systemError("cannot read");
    return status;
}

std::system_error busy(const char* what) {
    return std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), what);
}

void lockExclusively(const WadWriteCalls& calls, int fd) {
    while (calls.flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) throw systemError("cannot lock");
        // A shared lock won means that the holders only share it: they are reading.
        if (calls.flock(fd, LOCK_SH | LOCK_NB) == 0) {
            calls.flock(fd, LOCK_UN);
            throw busy("another program is reading it");
        }
        throw busy("another program is updating it");
    }
}

// A rewrite renames a new file over the path while it holds the old file's lock, so a lock
// won on the old file after that guards nothing: open again until the locked file is still
// the one the path names.
UniqueFd openFile(const std::string& path, bool forUpdate, const WadWriteCalls& calls) {
    constexpr int attempts = 3;
    for (int attempt = 1;; ++attempt) {
        // Non-blocking, so that a FIFO in the WAD's place cannot stall the open.
        UniqueFd fd(::open(path.c_str(),
                           (forUpdate ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (!fd.valid()) throw systemError("cannot open");
        struct stat opened = statOf(fd.get());
        if (!S_ISREG(opened.st_mode)) throw FormatError("not a regular file");
        if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0) {
            throw systemError("cannot open");
        }
        if (!forUpdate) return fd;
        lockExclusively(calls, fd.get());
        struct stat named {};
        if (::stat(path.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino) {
            return fd;
        }
        if (attempt == attempts) throw busy("another program keeps replacing it");
    }
}

// The file itself, so that a rewrite through a symbolic link replaces the file and keeps the
// link; the path as given where it cannot be resolved.
std::string fileBehind(const std::string& path) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::canonical(path, error);
    return error ? path : resolved.string();
}

bool overlapsHeaderCounts(const LumpEntry& entry) {
    return entry.size > 0 && entry.offset < wadCountsOffset + 8 &&
           std::int64_t{entry.offset} + entry.size > wadCountsOffset;
}

std::int32_t checkedLumpSize(std::span<const std::uint8_t> data) {
    if (data.size() > static_cast<std::size_t>(largestWadOffset)) {
        throw FormatError("a lump of " + std::to_string(data.size()) +
                          " bytes is larger than a WAD can hold");
    }
    return static_cast<std::int32_t>(data.size());
}

// In one read, straight into the entries, each decoded in the bytes it was read into: the
// directory is paged in once, and no name is allocated on its own.
std::vector<LumpEntry> readDirectory(int fd, const WadHeader& header, std::int64_t fileSize) {
    std::vector<LumpEntry> entries(static_cast<std::size_t>(header.lumpCount));
    readAll(fd, {reinterpret_cast<std::uint8_t*>(entries.data()), entries.size() * wadEntrySize},
            header.directoryOffset);
    decodeWadDirectoryInPlace(entries, fileSize);
    return entries;
}

}  // namespace

WadWriteCalls systemWriteCalls() {
    return {[](int fd, const void* bytes, std::size_t count, off_t offset) {
                return ::pwrite(fd, bytes, count, offset);
            },
            [](int fd) { return ::fsync(fd); }};
}

WadFile WadFile::open(const std::string& path, bool forUpdate, WadWriteCalls calls) {
    UniqueFd fd = openFile(path, forUpdate, calls);
    // Only an update can rewrite, and only a rewrite needs the file behind the path or room
    // beside it: reading leaves the directory alone, so that an extraction touches nothing
    // but the WAD.
    std::string file;
    if (forUpdate) {
        file = fileBehind(path);
        removeLeftoversBeside(file);
    }
    // Taken after the lock, so that an update that finished meanwhile is seen whole.
    std::int64_t fileSize = statOf(fd.get()).st_size;

    std::array<std::uint8_t, wadHeaderSize> start{};
    auto startRead = std::span(start).first(
        static_cast<std::size_t>(std::min<std::int64_t>(fileSize, wadHeaderSize)));
    readAll(fd.get(), startRead, 0);
    WadHeader header = decodeWadHeader(startRead, fileSize);

    WadFile wad;
    wad.takeEntries(readDirectory(fd.get(), header, fileSize));
    wad.fileSize_ = fileSize;
    wad.path_ = std::move(file);
    wad.id_ = std::move(header.id);
    wad.forUpdate_ = forUpdate;
    wad.calls_ = std::move(calls);
    wad.fd_ = std::move(fd);
    return wad;
}

std::optional<std::size_t> WadFile::find(std::string_view name) const {
    // No entry's name is longer or holds a NUL.
    if (name.size() > lumpNameLength || name.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    const LumpName wanted(name);
    const std::uint64_t blurred = wanted.caseBlurredKey();
    const std::uint64_t key = wanted.foldedKey();
    for (std::size_t index = entries_.size(); index > 0; --index) {
        const LumpName& candidate = entries_[index - 1].name;
        if (candidate.caseBlurredKey() == blurred && candidate.foldedKey() == key) return index - 1;
    }
    return std::nullopt;
}

std::vector<std::uint8_t> WadFile::read(std::size_t index) const {
    const LumpEntry& entry = entries_.at(index);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(entry.size));
    // A marker's offset means nothing, so it is never used.
    if (data.empty()) return data;
    if (staging_ && entry.offset >= fileSize_) {
        auto start = staged_.begin() + (entry.offset - fileSize_);
        std::copy(start, start + entry.size, data.begin());
        return data;
    }
    readAll(fd_.get(), data, entry.offset);
    return data;
}

// Each namespace lies between its last closing marker and the opening marker before it.
void WadFile::takeEntries(std::vector<LumpEntry> entries) {
    entries_ = std::move(entries);
    for (std::size_t slot = 0; slot < namespaceMarkers.size(); ++slot) {
        static const std::array<MarkerKeys, 3> openingKeys{keysOf(namespaceMarkers[0].opening),
                                                           keysOf(namespaceMarkers[1].opening),
                                                           keysOf(namespaceMarkers[2].opening)};
        static const std::array<MarkerKeys, 3> closingKeys{keysOf(namespaceMarkers[0].closing),
                                                           keysOf(namespaceMarkers[1].closing),
                                                           keysOf(namespaceMarkers[2].closing)};
        std::optional<MarkedRange>& range = namespaces_[slot];
        range.reset();
        std::size_t closing = entries_.size();
        while (closing > 0 && !isOneOf(entries_[closing - 1], closingKeys[slot])) --closing;
        if (closing == 0) continue;
        --closing;
        std::size_t opening = closing;
        while (opening > 0 && !isOneOf(entries_[opening - 1], openingKeys[slot])) --opening;
        if (opening == 0) continue;
        range = MarkedRange{opening - 1, closing};
    }
}

WadNamespace WadFile::namespaceOf(std::size_t index) const {
    for (WadNamespace space : {WadNamespace::flats, WadNamespace::sprites, WadNamespace::patches}) {
        const std::optional<MarkedRange>& range = namespaces_[slotOf(space)];
        if (range && index > range->opening && index < range->closing) return space;
    }
    return WadNamespace::none;
}

std::optional<std::size_t> WadFile::namespaceEnd(WadNamespace space) const {
    if (space == WadNamespace::none || !namespaces_[slotOf(space)]) return std::nullopt;
    return namespaces_[slotOf(space)]->closing;
}

MarkerPair newMarkersFor(WadNamespace space) {
    switch (space) {
        case WadNamespace::sprites:
            return {"SS_START", "S_END"};
        case WadNamespace::flats:
            return {"FF_START", "F_END"};
        case WadNamespace::patches:
        case WadNamespace::none:
            break;
    }
    return {"PP_START", "P_END"};
}

void WadFile::replace(std::size_t index, std::span<const std::uint8_t> data) {
    std::vector<LumpEntry> entries = entries_;
    LumpEntry& entry = entries.at(index);
    entry.offset = nextDataOffset();
    entry.size = checkedLumpSize(data);
    update(std::move(entries), data);
}

void WadFile::insert(std::size_t position, std::string_view name,
                     std::span<const std::uint8_t> data, std::optional<MarkerPair> enclosing) {
    if (position > entries_.size()) throw std::out_of_range("WadFile::insert: position");
    const std::int32_t offset = nextDataOffset();
    std::vector<LumpEntry> added{{offset, checkedLumpSize(data), LumpName(storedLumpName(name))}};
    if (enclosing) {
        // Markers point where their neighbour's data lies, as the game's own WADs have them.
        added.insert(added.begin(), {offset, 0, LumpName(enclosing->opening)});
        added.push_back({offset, 0, LumpName(enclosing->closing)});
    }
    std::vector<LumpEntry> entries = entries_;
    entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(position), added.begin(),
                   added.end());
    update(std::move(entries), data);
}

void WadFile::erase(std::size_t index) {
    if (index >= entries_.size()) throw std::out_of_range("WadFile::erase: index");
    std::vector<LumpEntry> entries = entries_;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(index));
    update(std::move(entries), {});
}

std::int64_t WadFile::compactSize() const {
    return compactWadSize(entries_);
}

std::int64_t WadFile::growthLimit(std::int64_t compactSize, std::int64_t newLump) {
    return compactSize + compactSize / 4 + newLump;
}

// Past the limit, update() and stage() refuse before the offset is used.
std::int32_t WadFile::nextDataOffset() const {
    const auto end = fileSize_ + static_cast<std::int64_t>(staged_.size());
    return static_cast<std::int32_t>(std::min(end, largestWadOffset));
}

void WadFile::stageUpdates() {
    if (!forUpdate_) throw std::logic_error("WadFile: opened for reading only");
    if (staging_) return;
    fileEntries_ = entries_;
    staging_ = true;
}

void WadFile::stage(std::vector<LumpEntry> entries, std::span<const std::uint8_t> data) {
    const std::int64_t end = fileSize_ + static_cast<std::int64_t>(staged_.size()) +
                             static_cast<std::int64_t>(data.size());
    if (end > largestWadOffset) {
        throw FormatError("the WAD would grow to " + std::to_string(end) +
                          " bytes, past the largest offset a WAD can hold (" +
                          std::to_string(largestWadOffset) + ")");
    }
    staged_.insert(staged_.end(), data.begin(), data.end());
    takeEntries(std::move(entries));
    stagedChange_ = true;
}

void WadFile::commitStaged() {
    if (!staging_) return;
    staging_ = false;
    if (!stagedChange_) return;
    std::vector<LumpEntry> staged = std::move(entries_);
    std::vector<std::uint8_t> data = std::move(staged_);
    staged_.clear();
    stagedChange_ = false;
    // The staged entries point at the data as if it were appended at the end of the file,
    // which is what update() takes.
    takeEntries(std::move(fileEntries_));
    fileEntries_.clear();
    update(std::move(staged), data);
}

// The entries come with the new data's entry pointing at the end of the file, where append()
// puts it and where rewrite() looks for it.
void WadFile::update(std::vector<LumpEntry> entries, std::span<const std::uint8_t> data) {
    if (!forUpdate_) throw std::logic_error("WadFile: opened for reading only");
    if (staging_) {
        stage(std::move(entries), data);
        return;
    }
    if (headerUncertain_) {
        throw std::logic_error("WadFile: an earlier update failed while switching the header");
    }
    auto overlapping = std::find_if(entries_.begin(), entries_.end(), overlapsHeaderCounts);
    if (overlapping != entries_.end()) {
        throw FormatError("lump \"" + printableLumpName(overlapping->name) +
                          "\" overlaps the header, which an update must change");
    }
    if (nearCompactSize_) {
        std::int64_t appendedSize = fileSize_ + static_cast<std::int64_t>(data.size()) +
                                    static_cast<std::int64_t>(entries.size()) * wadEntrySize;
        std::int64_t limit =
            growthLimit(compactWadSize(entries), static_cast<std::int64_t>(data.size()));
        if (appendedSize > std::min(limit, largestWadOffset)) {
            rewrite(std::move(entries), data, appendedSize <= largestWadOffset);
            return;
        }
    }
    append(std::move(entries), data);
}

// The new data and then a whole new directory go after the end of the file, and are synced
// before the header's eight bytes point at them: until that one small write the file is the
// old WAD, after it the new one, and no byte the file held is touched, so a program reading
// at the offsets of any earlier directory still finds what they pointed at.
void WadFile::append(std::vector<LumpEntry> entries, std::span<const std::uint8_t> data) {
    std::int64_t directoryOffset = fileSize_ + static_cast<std::int64_t>(data.size());
    std::vector<std::uint8_t> directory = encodeWadDirectory(entries);
    std::int64_t newEnd = directoryOffset + static_cast<std::int64_t>(directory.size());
    if (newEnd > largestWadOffset) {
        throw FormatError("the WAD would grow to " + std::to_string(newEnd) +
                          " bytes, past the largest offset a WAD can hold (" +
                          std::to_string(largestWadOffset) + ")");
    }

    try {
        writeAll(calls_, fd_.get(), data, fileSize_);
        writeAll(calls_, fd_.get(), directory, directoryOffset);
        syncFile(calls_, fd_.get());
    } catch (...) {
        // Back to the length it had, so that a failed update leaves the file as it was. What
        // the file held past its directory stays: it may be another program's.
        calls_.ftruncate(fd_.get(), static_cast<off_t>(fileSize_));
        throw;
    }

    auto counts = encodeWadCounts(static_cast<std::int32_t>(entries.size()),
                                  static_cast<std::int32_t>(directoryOffset));
    headerUncertain_ = true;
    writeAll(calls_, fd_.get(), counts, wadCountsOffset);
    headerUncertain_ = false;
    takeEntries(std::move(entries));
    fileSize_ = newEnd;
    syncFile(calls_, fd_.get());
}

}  // namespace doomtools::dmgraph
