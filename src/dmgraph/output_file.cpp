#include "dmgraph/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <system_error>

#include "base/unique_fd.hpp"
#include "base/write_all.hpp"

namespace doomtools::dmgraph {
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

// The new file in the target's directory. Where the file system allows it, it has no name
// while it is written, so that a process killed meanwhile leaves nothing behind; it is named
// only just before it is renamed into place. Otherwise it is named from the start. A name of
// its own is removed again unless it was renamed into place.
class TemporaryFile {
  public:
    explicit TemporaryFile(const std::string& directory) : directory_(directory) {
        // Naming an unnamed file goes through its /proc entry.
        if (access("/proc/self/fd", X_OK) == 0) {
            fd_ = UniqueFd(open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
            if (fd_.valid()) return;
            // Without unnamed files on this file system the named way below still works; a
            // directory that cannot be written to fails there with the same reason.
        }
        nameAs([this](const char* name) {
            fd_ = UniqueFd(open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
            return fd_.valid();
        });
    }
    ~TemporaryFile() {
        if (!path_.empty() && !renamed_) unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    void write(std::span<const std::uint8_t> bytes) {
        const int error = writeAll(fd_.get(), std::as_bytes(bytes));
        if (error != 0) throw std::system_error(error, std::generic_category(), "cannot write");
    }
    void setPermissions(mode_t permissions) {
        if (fchmod(fd_.get(), permissions) != 0) raiseSystemError("cannot set the permissions");
    }
    void renameTo(const std::string& target) {
        if (path_.empty()) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd_.get());
            // Where no file has the name yet, the whole file takes it in one step, and the
            // directory is changed once rather than three times: a batch writes thousands.
            if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                if (::close(fd_.release()) != 0) {
                    const int error = errno;
                    unlink(target.c_str());  // not whole, so not there at all
                    errno = error;
                    raiseSystemError("cannot write");
                }
                renamed_ = true;
                return;
            }
            nameAs([&self](const char* name) {
                return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0;
            });
        }
        if (::close(fd_.release()) != 0) raiseSystemError("cannot write");
        if (!swapInto(target) && rename(path_.c_str(), target.c_str()) != 0) {
            raiseSystemError("cannot replace the file");
        }
        renamed_ = true;
    }

  private:
    // Over an existing file, ext4 makes rename() start writing the new file's data out before
    // it returns, which took most of an extraction's time; swapping the two names and then
    // removing the old file under the temporary one does not. Either way the target names the
    // old file or the new one at every moment. False, with both names as they were, where the
    // swap does not serve: no file to swap with, a directory in the way (which rename()
    // refuses), a file system without the swap, or an old file that cannot be removed.
    bool swapInto(const std::string& target) {
        struct stat status {};
        if (lstat(target.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return false;
        if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0) {
            return false;
        }
        if (unlink(path_.c_str()) == 0) return true;
        // Back again, so that rename() meets the target as it was, and fails as it would have.
        renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
        return false;
    }

    // Gives the file a name that no other file has: `create` makes the entry, false with errno
    // when it cannot. A short fixed name fits whatever the length of the target's; the process
    // id keeps two runs apart, the counter the files of one run (written on several threads
    // by a batch) and steps past a leftover of a killed run.
    template <typename Create>
    void nameAs(Create create) {
        static std::atomic<unsigned> counter{0};
        const std::string stem = directory_ + "/.dmgraph-" + std::to_string(getpid()) + "-";
        for (int attempt = 0; attempt < maxTemporaryNameTries; ++attempt) {
            std::string name = stem + std::to_string(counter++);
            if (create(name.c_str())) {
                path_ = std::move(name);
                return;
            }
            if (errno != EEXIST) break;
        }
        raiseSystemError("cannot create a file in " + directory_);
    }

    std::string directory_;
    std::string path_;  // empty while the file has no name
    UniqueFd fd_;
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
    file.renameTo(hostPath);
}

}  // namespace doomtools::dmgraph
