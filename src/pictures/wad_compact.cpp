// The rewrite of a WAD without dead bytes.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "base/unique_fd.hpp"
#include "pictures/format_error.hpp"
#include "pictures/wad_file.hpp"
#include "pictures/wad_io.hpp"
#include "pictures/wad_layout.hpp"

namespace dmgraph {
namespace {

using picbatch::UniqueFd;

// Bytes that one or more lumps share: overlapping lumps are moved together, so that they
// overlap in the same way afterwards.
struct SharedRun {
    std::int64_t oldStart = 0;
    std::int64_t oldEnd = 0;
    std::int64_t newStart = -1;  // not placed yet
};

struct Layout {
    std::vector<LumpEntry> entries;  // with the new offsets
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

// The new file until it has taken the original's name: removed if anything fails first.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::filesystem::path& beside) {
        std::string pattern =
            (beside.parent_path() / ("." + beside.filename().string() + ".XXXXXX")).string();
        fd_ = UniqueFd(::mkostemp(pattern.data(), O_CLOEXEC));
        if (!fd_.valid()) {
            throw std::system_error(errno, std::generic_category(),
                                    "cannot create a temporary file beside it");
        }
        path_ = pattern;
    }
    ~TemporaryFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    int fd() const { return fd_.get(); }
    const std::string& path() const { return path_; }
    void renamedAway() { path_.clear(); }

  private:
    UniqueFd fd_;
    std::string path_;
};

// The owner can only be kept where the system permits it; the mode always can.
void copyModeAndOwner(const std::filesystem::path& from, int to) {
    struct stat original {};
    if (::stat(from.c_str(), &original) != 0 || ::fchmod(to, original.st_mode & 07777) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot copy the file mode");
    }
    if (::fchown(to, original.st_uid, original.st_gid) != 0 && errno != EPERM) {
        throw std::system_error(errno, std::generic_category(), "cannot copy the file owner");
    }
}

void syncDirectory(const WadWriteCalls& calls, const std::filesystem::path& directory) {
    UniqueFd fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        throw std::system_error(errno, std::generic_category(), "cannot sync the directory");
    }
    syncFile(calls, fd.get());
}

}  // namespace

void compactWad(const std::string& path, const WadWriteCalls& calls) {
    // Held until the new file has the name, so that no update goes into the old one meanwhile.
    WadFile wad = WadFile::open(path, true);
    Layout layout = layOut(wad.entries());
    std::vector<std::uint8_t> directory = encodeWadDirectory(layout.entries);
    if (layout.dataEnd + static_cast<std::int64_t>(directory.size()) > largestWadOffset) {
        throw FormatError("the directory does not fit below the largest offset a WAD can hold");
    }

    // Through a symbolic link, the file it names is rewritten and the link stays.
    std::filesystem::path target = std::filesystem::canonical(path);
    TemporaryFile temporary(target);
    copyModeAndOwner(target, temporary.fd());

    WadHeader header{wad.id(), static_cast<std::int32_t>(layout.entries.size()),
                     static_cast<std::int32_t>(layout.dataEnd)};
    writeAll(calls, temporary.fd(), encodeWadHeader(header), 0);
    // Lumps that shared all their bytes are written once; lumps that overlapped only in part
    // are each written where their run put them, the shared bytes again, equal.
    std::set<std::pair<std::int32_t, std::int32_t>> written;
    for (std::size_t i = 0; i < layout.entries.size(); ++i) {
        const LumpEntry& entry = wad.entries()[i];
        if (entry.size == 0 || !written.insert({entry.offset, entry.size}).second) continue;
        writeAll(calls, temporary.fd(), wad.read(i), layout.entries[i].offset);
    }
    writeAll(calls, temporary.fd(), directory, layout.dataEnd);
    syncFile(calls, temporary.fd());

    if (::rename(temporary.path().c_str(), target.c_str()) != 0) {
        throw std::system_error(errno, std::generic_category(), "cannot replace the file");
    }
    temporary.renamedAway();
    syncDirectory(calls, target.parent_path());
}

}  // namespace dmgraph
