#include "base/beside_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <random>
#include <system_error>

namespace doomtools {
namespace {

// Why removing a leftover can never remove a file that a live writer still needs:
// - A writer locks its new file before the file has a name (an unnamed O_TMPFILE file,
//   linked under a leftover name only just before the rename), or, where the file system has
//   no unnamed files, right after creating it, and then checks that the name is still its
//   own (a cleaner may have taken the unlocked file for a leftover; it then starts again).
// - It keeps that lock until the name is gone, renamed over the target or removed on
//   failure; only the end of its process ends the lock otherwise.
// So a file under a leftover name that nobody holds locked has lost its writer. A cleaner
// that wins a lock checks that the name still refers to the file it locked: otherwise the
// writer has just renamed it over the target. A name cannot get another file meanwhile,
// because names are only ever created where none exists.
// The name is short and fixed, so that it fits beside a target of any length.
constexpr const char* leftoverMarker = ".dmgraph-";
constexpr std::size_t markerLength = 9;
constexpr std::size_t randomLength = 6;
constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Picture files are written on several threads at once.
std::string leftoverName() {
    static std::mutex guard;
    static std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string name = leftoverMarker;
    std::lock_guard lock(guard);
    for (std::size_t i = 0; i < randomLength; ++i) name += letters[pick(generator)];
    return name;
}

// Also the names of rewrites made before the marker came first (".NAME.WAD.dmgraph-abc123").
bool isLeftoverName(const std::string& name) {
    if (name.size() < markerLength + randomLength) return false;
    const std::size_t marker = name.size() - markerLength - randomLength;
    if (name.compare(marker, markerLength, leftoverMarker) != 0) return false;
    return name.find_first_not_of(letters, marker + markerLength) == std::string::npos;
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

void lockOwnFile(const BesideCalls& calls, int fd) {
    // Blocking: only a cleaner's short probe can hold this file, never for long.
    while (calls.flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) throw systemError("cannot lock a new file beside it");
    }
}

std::filesystem::path directoryOf(const std::filesystem::path& target) {
    std::filesystem::path directory = target.parent_path();
    return directory.empty() ? "." : directory;
}

}  // namespace

int systemOpenUnnamed(int directoryFd, int flags, mode_t mode) {
    return ::openat(directoryFd, ".", O_TMPFILE | flags, mode);
}

int systemFlock(int fd, int operation) {
    return ::flock(fd, operation);
}

int systemRename(const char* from, const char* to) {
    return ::rename(from, to);
}

// AT_EMPTY_PATH needs a privilege that the file's own descriptor under /proc does not.
int systemLinkUnnamed(int fd, int directoryFd, const char* name) {
    if (::linkat(fd, "", directoryFd, name, AT_EMPTY_PATH) == 0) return 0;
    if (errno == EEXIST) return -1;
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), directoryFd, name, AT_SYMLINK_FOLLOW);
}

BesideFile::BesideFile(std::filesystem::path target, mode_t mode, BesideCalls calls)
    : target_(std::move(target)), calls_(std::move(calls)) {
    directory_ = UniqueFd(::open(directoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory_.valid()) throw systemError("cannot open the directory it is in");

    fd_ = UniqueFd(calls_.openUnnamed(directory_.get(), O_RDWR | O_CLOEXEC, mode));
    if (fd_.valid()) {
        lockOwnFile(calls_, fd_.get());
        return;
    }
    // The one sign of a file system without unnamed files: EOPNOTSUPP, or EISDIR from kernels
    // that know no O_TMPFILE and take it for O_DIRECTORY. Any other error the named way would
    // meet too.
    if (errno != EOPNOTSUPP && errno != EISDIR) {
        throw systemError("cannot create a new file beside it");
    }
    for (;;) {
        std::string name = leftoverName();
        UniqueFd fd(::openat(directory_.get(), name.c_str(),
                             O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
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

BesideFile::~BesideFile() {
    // Before the descriptor closes, so that the name never outlives the lock.
    if (!name_.empty()) ::unlinkat(directory_.get(), name_.c_str(), 0);
}

int BesideFile::closeWritten() {
    // A duplicate shares the open file, and with it the lock.
    UniqueFd keeper(::fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0));
    if (!keeper.valid()) return errno;
    const int result = ::close(fd_.release());
    const int error = result != 0 && errno != EINTR ? errno : 0;
    fd_ = std::move(keeper);
    return error;
}

// rename() cannot take an unnamed file and linkat() cannot replace a name, so the file gets a
// fresh name first, under its lock, and that name is renamed over the target.
void BesideFile::nameUnnamedFile() {
    for (;;) {
        std::string name = leftoverName();
        if (calls_.linkUnnamed(fd_.get(), directory_.get(), name.c_str()) == 0) {
            name_ = std::move(name);
            return;
        }
        if (errno != EEXIST) throw systemError("cannot name the new file");
    }
}

UniqueFd BesideFile::putInPlace() {
    if (name_.empty()) nameUnnamedFile();
    std::string from = (directoryOf(target_) / name_).string();
    if (calls_.rename(from.c_str(), target_.c_str()) != 0) {
        throw systemError("cannot replace the file");
    }
    name_.clear();
    return std::move(fd_);
}

// linkat() and link() never replace a name, so a file that appears under the target's name
// meanwhile is kept, and this one is refused.
UniqueFd BesideFile::putInPlaceAsNew() {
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

UniqueFd BesideFile::putInPlaceBySwap() {
    if (name_.empty()) nameUnnamedFile();
    if (swapInto()) {
        name_.clear();
        return std::move(fd_);
    }
    return putInPlace();
}

// Over an existing file, ext4 makes rename() start writing the new file's data out before it
// returns, which took most of an extraction's time; swapping the two names and then removing
// the old file under the new one's former name does not. Either way the target names the old
// file or the new one at every moment. False, with both names as they were, where the swap
// does not serve: no file to swap with, a directory in the way (which rename() refuses), a
// file system without the swap, or an old file that cannot be removed. The old file is not
// locked, so a sweep may remove it first, which is as good.
bool BesideFile::swapInto() {
    const int directory = directory_.get();
    const std::string targetName = target_.filename().string();
    struct stat status {};
    if (::fstatat(directory, targetName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISDIR(status.st_mode)) {
        return false;
    }
    if (::renameat2(directory, name_.c_str(), directory, targetName.c_str(), RENAME_EXCHANGE) !=
        0) {
        return false;
    }
    if (::unlinkat(directory, name_.c_str(), 0) == 0 || errno == ENOENT) return true;
    // Back again, so that rename() meets the target as it was, and fails as it would have.
    ::renameat2(directory, name_.c_str(), directory, targetName.c_str(), RENAME_EXCHANGE);
    return false;
}

void removeLeftoversBeside(const std::filesystem::path& target) {
    DIR* listing = ::opendir(directoryOf(target).c_str());
    if (listing == nullptr) return;
    while (const dirent* item = ::readdir(listing)) {
        std::string name = item->d_name;
        if (!isLeftoverName(name)) continue;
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

}  // namespace doomtools
