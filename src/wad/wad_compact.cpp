// WADs written whole, beside their name and then given it: the rewrite without dead bytes, and
// the new empty WAD.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <span>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "base/unique_fd.hpp"
#include "wad/format_error.hpp"
#include "wad/wad_file.hpp"
#include "wad/wad_io.hpp"
#include "wad/wad_layout.hpp"
#include "wad/wad_replacement.hpp"

namespace doomtools::dmgraph {
namespace {

// Bytes that one or more lumps share: overlapping lumps are moved together, so that they
// overlap in the same way afterwards, and the run is copied once.
struct SharedRun {
    std::int64_t oldStart = 0;
    std::int64_t oldEnd = 0;
    std::int64_t newStart = -1;  // not placed yet
};

struct Layout {
    std::vector<LumpEntry> entries;  // with the new offsets
    std::vector<SharedRun> runs;     // in the order they are placed
    std::int64_t dataEnd = wadHeaderSize;
};

// Runs in the order their first lump has in the directory, each once; markers point at the
// next lump's data.
Layout layOut(const std::vector<LumpEntry>& old) {
    std::vector<std::size_t> byOffset;
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (old[i].size > 0) byOffset.push_back(i);
    }
    std::sort(byOffset.begin(), byOffset.end(),
              [&](std::size_t a, std::size_t b) { return old[a].offset < old[b].offset; });
    std::vector<SharedRun> runs;
    std::vector<std::size_t> runOf(old.size());
    for (std::size_t i : byOffset) {
        std::int64_t start = old[i].offset;
        std::int64_t end = start + old[i].size;
        if (runs.empty() || start >= runs.back().oldEnd) runs.push_back({start, end});
        runs.back().oldEnd = std::max(runs.back().oldEnd, end);
        runOf[i] = runs.size() - 1;
    }

    Layout layout;
    layout.entries = old;
    for (std::size_t i = 0; i < old.size(); ++i) {
        if (old[i].size == 0) continue;
        SharedRun& run = runs[runOf[i]];
        if (run.newStart < 0) {
            run.newStart = layout.dataEnd;
            layout.dataEnd += run.oldEnd - run.oldStart;
            layout.runs.push_back(run);
        }
        std::int64_t offset = run.newStart + (old[i].offset - run.oldStart);
        if (offset + old[i].size > largestWadOffset) {
            throw FormatError("the lumps do not fit below the largest offset a WAD can hold (" +
                              std::to_string(largestWadOffset) + ")");
        }
        layout.entries[i].offset = static_cast<std::int32_t>(offset);
    }
    std::int32_t nextOffset = 0;
    for (std::size_t i = old.size(); i > 0; --i) {
        LumpEntry& entry = layout.entries[i - 1];
        if (entry.size == 0) {
            entry.offset = nextOffset;
        } else {
            nextOffset = entry.offset;
        }
    }
    return layout;
}

// The owner can only be kept where the system permits it; the mode always can.
void copyModeAndOwner(int from, int to) {
    struct stat original {};
    if (::fstat(from, &original) != 0 || ::fchmod(to, original.st_mode & 07777) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot copy the file mode");
    }
    if (::fchown(to, original.st_uid, original.st_gid) != 0 && errno != EPERM) {
        throw std::system_error(errno, std::generic_category(), "cannot copy the file owner");
    }
}

// Copies [start, end) of the old file, or of the data that an update appends after it, in
// pieces of a bounded size, so that a huge run needs no huge buffer.
void copyRun(const WadWriteCalls& calls, int from, std::int64_t fromSize,
             std::span<const std::uint8_t> appended, const SharedRun& run, int to) {
    if (run.oldStart >= fromSize) {
        auto start = static_cast<std::size_t>(run.oldStart - fromSize);
        auto size = static_cast<std::size_t>(run.oldEnd - run.oldStart);
        writeAll(calls, to, appended.subspan(start, size), run.newStart);
        return;
    }
    constexpr std::int64_t pieceSize = 1 << 20;
    std::vector<std::uint8_t> piece;
    for (std::int64_t at = run.oldStart; at < run.oldEnd; at += pieceSize) {
        piece.resize(static_cast<std::size_t>(std::min(pieceSize, run.oldEnd - at)));
        readAll(from, piece, at);
        writeAll(calls, to, piece, run.newStart + (at - run.oldStart));
    }
}

}  // namespace

void WadFile::compact() {
    if (!forUpdate_) throw std::logic_error("WadFile: opened for reading only");
    rewrite(entries_, {});
}

// The new file is written whole and synced while the name still holds the old one; the
// rename switches every later opener to it at once. The old file is never written, so a
// program that holds it open keeps reading what its directory says.
void WadFile::rewrite(std::vector<LumpEntry> entries, std::span<const std::uint8_t> data,
                      bool mayAppend) {
    Layout layout = layOut(entries);
    std::vector<std::uint8_t> directory = encodeWadDirectory(layout.entries);
    std::int64_t newSize = layout.dataEnd + static_cast<std::int64_t>(directory.size());
    if (newSize > largestWadOffset) {
        throw FormatError("the directory does not fit below the largest offset a WAD can hold");
    }

    std::optional<WadReplacement> made;
    try {
        made.emplace(path_, calls_);
    } catch (const std::system_error& refusal) {
        if (!mayAppend) throw;
        // Where the WAD may be written but its directory takes no new file, every later
        // update would fail the same way: appending, the insert works, and only the bound on
        // the WAD's growth is given up.
        compactionRefusal_ = refusal.what();
        append(std::move(entries), data);
        return;
    }
    WadReplacement& replacement = *made;
    copyModeAndOwner(fd_.get(), replacement.fd());
    WadHeader header{id_, static_cast<std::int32_t>(layout.entries.size()),
                     static_cast<std::int32_t>(layout.dataEnd)};
    writeAll(calls_, replacement.fd(), encodeWadHeader(header), 0);
    for (const SharedRun& run : layout.runs) {
        copyRun(calls_, fd_.get(), fileSize_, data, run, replacement.fd());
    }
    writeAll(calls_, replacement.fd(), directory, layout.dataEnd);
    syncFile(calls_, replacement.fd());

    // The new file comes locked: no update can slip into either file between the two locks.
    UniqueFd replaced = replacement.putInPlace();
    fd_ = std::move(replaced);
    takeEntries(std::move(layout.entries));
    fileSize_ = newSize;
    replacement.syncDirectory();
}

void createEmptyWad(const std::string& path, const WadWriteCalls& calls) {
    WadReplacement file(path, calls);
    // Made as any new file is: what the umask leaves of read and write for all.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(file.fd(), 0666 & ~mask) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot set the file mode");
    }
    writeAll(calls, file.fd(),
             encodeWadHeader({"PWAD", 0, static_cast<std::int32_t>(wadHeaderSize)}), 0);
    syncFile(calls, file.fd());
    file.putInPlaceAsNew();
    file.syncDirectory();
}

void compactWad(const std::string& path, const WadWriteCalls& calls) {
    WadFile::open(path, true, calls).compact();
}

}  // namespace doomtools::dmgraph
