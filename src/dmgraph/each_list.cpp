/*
 * Reads a batch list into its entries, from a file or an open descriptor. readListEntries loads
 * the bytes first, cuts them at the end mark, then has readFileItem draw on them through HeldBytes
 * until it raises the end-of-file error. Errors in splitting the list leave as a FileFailure
 * carrying the name shown to the user.
 */
#include "dmgraph/each_list.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <optional>
#include <span>
#include <system_error>

#include "base/run_error.hpp"
#include "base/unique_fd.hpp"
#include "dmgraph/file_failure.hpp"
#include "dmgraph/input_file.hpp"
#include "dosfs/char_source.hpp"
#include "dosfs/host_file_path.hpp"
#include "dosfs/read_file_item.hpp"
#include "wad/format_error.hpp"

namespace doomtools::dmgraph {
namespace {

constexpr std::uint8_t endMark = 26;  // Ctrl-Z

// The list's bytes, held whole: the reader asks for one byte at a time and now and then for
// the last one again.
class HeldBytes final : public CharSource {
  public:
    explicit HeldBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::optional<std::uint8_t> nextChar() override {
        if (next_ == bytes_.size()) {
            ended_ = true;
            return std::nullopt;
        }
        return bytes_[next_++];
    }
    void pushBack() override {
        // Once the end has been reported, the last request gave no byte, so there is nothing to
        // return; stepping back would deliver the final byte twice.
        if (!ended_ && next_ > 0) --next_;
    }
    bool readsAheadAfterLineEnd() const override { return true; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t next_ = 0;
    bool ended_ = false;
};

std::vector<std::uint8_t> readList(int fd) {
    return readToEnd(fd, maxListBytes,
                     "larger than a list of " + std::to_string(maxListBytes >> 20) + " MB");
}

std::vector<std::uint8_t> listBytes(const std::string& name, int standardInput) {
    if (name == "-") return readList(standardInput);
    UniqueFd fd(::open(hostPathFor(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) throw std::system_error(errno, std::generic_category(), "cannot open");
    struct stat status {};
    // Opening a directory for reading succeeds, so it is caught here to give a clearer message
    // than the failed read would.
    if (::fstat(fd.get(), &status) == 0 && S_ISDIR(status.st_mode)) {
        throw FormatError("a directory, not a list");
    }
    return readList(fd.get());
}

}  // namespace

std::string listNameShown(const std::string& name) {
    return name == "-" ? "standard input" : name;
}

std::vector<std::string> readListEntries(const std::string& name, int standardInput) {
    const std::string shown = listNameShown(name);
    std::vector<std::uint8_t> bytes =
        aboutFile(shown, [&] { return listBytes(name, standardInput); });
    // Must come before HeldBytes takes its span, which would otherwise still cover the erased
    // bytes. With no mark, the range is empty and nothing is cut.
    bytes.erase(std::find(bytes.begin(), bytes.end(), endMark), bytes.end());
    HeldBytes source(bytes);
    std::vector<std::string> entries;
    for (;;) {
        try {
            entries.push_back(readFileItem(source));
        } catch (const RunError& error) {
            // The normal way out of the loop: a list with no data returns no entries, and refusing
            // that is left to the caller.
            if (error.number() == inputPastEndOfFile) return entries;
            if (error.number() == outOfStringSpace) throw FileFailure(shown, "out of memory");
            // The entry that failed was not added, so after four good ones the message names entry
            // 5.
            throw FileFailure(shown, "entry " + std::to_string(entries.size() + 1) +
                                         " holds 32767 characters or more");
        }
    }
}

}  // namespace doomtools::dmgraph
