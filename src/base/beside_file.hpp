#pragma once
// Replacing a file beside itself: the new file is made in the target's directory, locked, and
// given the target's name in one step, so that the name holds the old file or the new one
// whole. A write that fails leaves nothing; one that is killed leaves at most a named leftover
// (where the file system has no unnamed files) that removeLeftoversBeside() recognises and
// removes once its writer is gone. WAD rewrites and picture files both go this way.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/unique_fd.hpp"

namespace doomtools {

int systemOpenUnnamed(int directoryFd, int flags, mode_t mode);
int systemFlock(int fd, int operation);
int systemRename(const char* from, const char* to);
// Gives an unnamed file (opened with O_TMPFILE) the name `name` in the directory `directoryFd`.
int systemLinkUnnamed(int fd, int directoryFd, const char* name);

// The calls that decide how the file is made and named, replaceable so that tests can take the
// unnamed file away, or fail or stop a lock, a link or a rename.
struct BesideCalls {
    std::function<int(int, int, mode_t)> openUnnamed = systemOpenUnnamed;
    std::function<int(int, int)> flock = systemFlock;
    std::function<int(const char*, const char*)> rename = systemRename;
    std::function<int(int, int, const char*)> linkUnnamed = systemLinkUnnamed;
};

class BesideFile {
  public:
    // A new, empty file in the directory of `target`, created with `mode` (less the umask),
    // locked (LOCK_EX) for as long as its writer holds it. std::system_error when the
    // directory does not take it.
    BesideFile(std::filesystem::path target, mode_t mode, BesideCalls calls = {});
    ~BesideFile();
    BesideFile(const BesideFile&) = delete;
    BesideFile& operator=(const BesideFile&) = delete;

    int fd() const { return fd_.get(); }
    int directoryFd() const { return directory_.get(); }
    // Closes the descriptor that wrote the file, keeping the lock on another, and gives the
    // close's error (0 if none): a network file system may report a lost write only there.
    int closeWritten();
    // Renames the file over the target and hands it over, still locked. std::system_error
    // when it cannot be named or renamed; the target is then untouched.
    UniqueFd putInPlace();
    // Gives the file the target's name only where no file has it, and hands it over.
    // std::system_error (file_exists when the name is taken); the target is then untouched.
    UniqueFd putInPlaceAsNew();
    // As putInPlace(), but over an existing file by swapping the two names and removing the
    // old file under the new one's former name, where that serves.
    UniqueFd putInPlaceBySwap();

  private:
    void nameUnnamedFile();
    bool swapInto();

    std::filesystem::path target_;
    BesideCalls calls_;
    UniqueFd fd_;
    UniqueFd directory_;
    std::string name_;  // empty while the file has no name in the directory
};

// Removes the leftovers beside `target` (of any file in its directory) whose writer is gone.
// Best effort: a name that cannot be checked or removed stays.
void removeLeftoversBeside(const std::filesystem::path& target);

}  // namespace doomtools
