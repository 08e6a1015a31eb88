#include "wad/wad_replacement.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <system_error>

#include "wad/wad_io.hpp"

namespace doomtools::dmgraph {
namespace {

// Why removing a leftover can never remove a file that a live rewrite still needs:
// - A rewrite locks its new file before the file has a name (an unnamed O_TMPFILE file,
//   linked under a leftover name only just before the rename), or, where the file system has
//   no unnamed files, right after creating it, and then checks that the name is still its
//   own (a cleaner may have taken the unlocked file for a leftover; it then starts again).
// - It keeps that lock until the name is gone, renamed over the WAD or removed on failure;
//   only the end of its process ends the lock otherwise.
// So a file under a leftover name that nobody holds locked has lost its writer. A cleaner
// that wins a lock checks that the name still refers to the file it locked: otherwise the
// writer has just renamed it over the WAD. A name cannot get another file meanwhile, because
// names are only ever created where none exists.
constexpr const char* leftoverMarker = ".dmgraph-";
constexpr std::size_t randomLength = 6;

std::string leftoverPrefix(const std::filesystem::path& target) {
    return "." + target.filename().string() + leftoverMarker;
}

std::string randomSuffix() {
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string suffix;
    for (std::size_t i = 0; i < randomLength; ++i) suffix += letters[pick(generator)];
    return suffix;
}

std::system_error systemError(const char* what) {
    return std::system_error(errno, std::generic_category(), what);
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool nameRefersTo(int directoryFd, const std::string& name, int fd) {
    struct stat named {};
    struct stat held {};
    return ::fstatat(directoryFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(fd, &held) == 0 && sameFile(named, held);
}

void lockOwnFile(const WadWriteCalls& calls, int fd) {
    // Blocking: only a cleaner's short probe can hold this file, never for long.
    while (calls.flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) throw systemError("cannot lock a new file beside it");
    }
}

}  // namespace

WadReplacement::WadReplacement(std::filesystem::path target, const WadWriteCalls& calls)
    : target_(std::move(target)), calls_(calls) {
    std::filesystem::path directory = target_.parent_path();
    if (directory.empty()) directory = ".";
    directory_ = UniqueFd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory_.valid()) throw systemError("cannot open the directory it is in");

    fd_ = UniqueFd(::openat(directory_.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    if (fd_.valid()) {
        lockOwnFile(calls_, fd_.get());
        return;
    }
    // Kernels that know no O_TMPFILE take it for O_DIRECTORY and answer EISDIR.
    if (errno != EOPNOTSUPP && errno != EISDIR) {
        throw systemError("cannot create a new file beside it");
    }
    for (;;) {
        std::string name = leftoverPrefix(target_) + randomSuffix();
        UniqueFd fd(::openat(directory_.get(), name.c_str(),
                             O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
        if (!fd.valid()) {
            if (errno == EEXIST) continue;
            throw systemError("cannot create a new file beside it");
        }
        lockOwnFile(calls_, fd.get());
        if (nameRefersTo(directory_.get(), name, fd.get())) {
            fd_ = std::move(fd);
            name_ = std::move(name);
            return;
        }
    }
}

WadReplacement::~WadReplacement() {
    // Before the descriptor closes, so that the name never outlives the lock.
    if (!name_.empty()) ::unlinkat(directory_.get(), name_.c_str(), 0);
}

// rename() cannot take an unnamed file and linkat() cannot replace a name, so the file gets a
// fresh name first, under its lock, and that name is renamed over the WAD.
void WadReplacement::nameUnnamedFile() {
    for (;;) {
        std::string name = leftoverPrefix(target_) + randomSuffix();
        if (calls_.linkUnnamed(fd_.get(), directory_.get(), name.c_str()) == 0) {
            name_ = std::move(name);
            return;
        }
        if (errno != EEXIST) throw systemError("cannot name the new file");
    }
}

void WadReplacement::syncDirectory() const {
    syncFile(calls_, directory_.get());
}

UniqueFd WadReplacement::putInPlace() {
    if (name_.empty()) nameUnnamedFile();
    std::string from = (target_.parent_path() / name_).string();
    if (calls_.rename(from.c_str(), target_.c_str()) != 0) {
        throw systemError("cannot replace the file");
    }
    name_.clear();
    return std::move(fd_);
}

// linkat() and link() never replace a name, so a file that appears under the target's name
// meanwhile is kept, and this one is refused.
UniqueFd WadReplacement::putInPlaceAsNew() {
    std::string targetName = target_.filename().string();
    if (name_.empty()) {
        if (calls_.linkUnnamed(fd_.get(), directory_.get(), targetName.c_str()) != 0) {
            throw systemError("cannot create it");
        }
        return std::move(fd_);
    }
    if (::linkat(directory_.get(), name_.c_str(), directory_.get(), targetName.c_str(), 0) != 0) {
        throw systemError("cannot create it");
    }
    ::unlinkat(directory_.get(), name_.c_str(), 0);
    name_.clear();
    return std::move(fd_);
}

void removeLeftoverReplacements(const std::filesystem::path& target) {
    std::filesystem::path directory = target.parent_path();
    if (directory.empty()) directory = ".";
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr) return;
    std::string prefix = leftoverPrefix(target);
    while (const dirent* item = ::readdir(listing)) {
        std::string name = item->d_name;
        if (name.size() != prefix.size() + randomLength || name.compare(0, prefix.size(), prefix)) {
            continue;
        }
        UniqueFd fd(::openat(::dirfd(listing), name.c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat status {};
        if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
        // Shared, so that the probe cannot turn away a writer's own exclusive lock.
        if (::flock(fd.get(), LOCK_SH | LOCK_NB) != 0) continue;
        if (nameRefersTo(::dirfd(listing), name, fd.get())) {
            ::unlinkat(::dirfd(listing), name.c_str(), 0);
        }
    }
    ::closedir(listing);
}

}  // namespace doomtools::dmgraph
