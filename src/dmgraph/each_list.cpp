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
        if (!ended_ && next_ > 0) --next_;
    }
    bool readsAheadAfterLineEnd() const override { return true; }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t next_ = 0;
    bool ended_ = false;
};

// Up to the end of the data, whatever the descriptor is: a file, a pipe or a terminal.
std::vector<std::uint8_t> readToEnd(int fd) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[1 << 16];
    for (;;) {
        ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw std::system_error(errno, std::generic_category(), "cannot read");
        if (got == 0) return bytes;
        if (bytes.size() + static_cast<std::size_t>(got) > maxListBytes) {
            throw FormatError("larger than a list of " + std::to_string(maxListBytes >> 20) +
                              " MB");
        }
        bytes.insert(bytes.end(), block, block + got);
    }
}

std::vector<std::uint8_t> listBytes(const std::string& name, int standardInput) {
    if (name == "-") return readToEnd(standardInput);
    UniqueFd fd(::open(hostPathFor(name).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) throw std::system_error(errno, std::generic_category(), "cannot open");
    struct stat status {};
    if (::fstat(fd.get(), &status) == 0 && S_ISDIR(status.st_mode)) {
        throw FormatError("a directory, not a list");
    }
    return readToEnd(fd.get());
}

}  // namespace

std::string listNameShown(const std::string& name) {
    return name == "-" ? "standard input" : name;
}

std::vector<std::string> readListEntries(const std::string& name, int standardInput) {
    const std::string shown = listNameShown(name);
    std::vector<std::uint8_t> bytes =
        aboutFile(shown, [&] { return listBytes(name, standardInput); });
    bytes.erase(std::find(bytes.begin(), bytes.end(), endMark), bytes.end());
    HeldBytes source(bytes);
    std::vector<std::string> entries;
    for (;;) {
        try {
            entries.push_back(readFileItem(source));
        } catch (const RunError& error) {
            if (error.number() == inputPastEndOfFile) return entries;
            if (error.number() == outOfStringSpace) throw FileFailure(shown, "out of memory");
            throw FileFailure(shown, "entry " + std::to_string(entries.size() + 1) +
                                         " holds 32767 characters or more");
        }
    }
}

}  // namespace doomtools::dmgraph
