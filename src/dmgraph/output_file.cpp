#include "dmgraph/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <system_error>

#include "base/unique_fd.hpp"

namespace dmgraph {
namespace {

constexpr int maxTemporaryNameTries = 100;

[[noreturn]] void raiseSystemError(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

std::string directoryOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::optional<mode_t> existingPermissions(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return std::nullopt;
    return status.st_mode & 07777;
}

// The temporary file, removed again unless it was renamed into place.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::string& directory) {
        // A short fixed name fits whatever the length of the target's name; the process id
        // keeps two runs apart, the counter steps past a leftover of a killed one.
        const std::string stem = directory + "/.dmgraph-" + std::to_string(getpid()) + "-";
        for (int attempt = 0; attempt < maxTemporaryNameTries; ++attempt) {
            path_ = stem + std::to_string(attempt);
            fd_ = picbatch::UniqueFd(
                open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
            if (fd_.valid()) return;
            if (errno != EEXIST) break;
        }
        raiseSystemError("cannot create a file in " + directory);
    }
    ~TemporaryFile() {
        if (!renamed_) unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void write(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
            if (written < 0 && errno == EINTR) continue;
            if (written < 0) raiseSystemError("cannot write");
            bytes = bytes.subspan(static_cast<std::size_t>(written));
        }
    }
    void setPermissions(mode_t permissions) {
        if (fchmod(fd_.get(), permissions) != 0) raiseSystemError("cannot set the permissions");
    }
    void close() {
        if (::close(fd_.release()) != 0) raiseSystemError("cannot write");
    }
    void renameTo(const std::string& target) {
        if (rename(path_.c_str(), target.c_str()) != 0) raiseSystemError("cannot replace the file");
        renamed_ = true;
    }

  private:
    std::string path_;
    picbatch::UniqueFd fd_;
    bool renamed_ = false;
};

}  // namespace

// The data is not synced: a kill cannot tear a rename, and a picture file can always be
// written again from the WAD, so the time a sync costs per picture buys too little.
void writeFileReplacing(const std::string& hostPath, std::span<const std::uint8_t> bytes) {
    std::optional<mode_t> permissions = existingPermissions(hostPath);
    TemporaryFile file(directoryOf(hostPath));
    file.write(bytes);
    if (permissions) file.setPermissions(*permissions);
    file.close();
    file.renameTo(hostPath);
}

}  // namespace dmgraph
