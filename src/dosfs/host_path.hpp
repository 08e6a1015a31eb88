#pragma once
// Where a list name lies on the host's disk.
//
// The program knows one drive, C:, whose root is the host's root directory (or another
// directory given to the constructor). A name without a drive is on C:; any other drive
// letter is a drive that does not exist (error 68). Backslash and slash both separate parts.
// A name that does not begin with a separator (after its drive) starts in the current working
// directory, which must lie under the root (else the drive has no current directory: 68).
//
// Each part is looked up in its directory in three rounds (see entry_lookup.hpp), and the first
// round that finds anything decides:
//   1. the part exactly as typed, in the host's spelling: text that is not already UTF-8 is
//      taken as the PC character set and converted (see base/host_text.hpp);
//   2. a name equal to it with case ignored: a-z and A-Z, and the accented letters that have
//      both cases in the PC character set (see name_case.hpp);
//   3. a name that, case-folded and cut to 8.3, equals the typed part cut the same way; a disk
//      name whose base before its one dot is longer than 8 characters is cut to its first 8 and
//      an extension of 3 (shapeDiskName in dos_name.hpp). So a directory named
//      LongDirectoryName is reached as LongDirectoryName, longdirectoryname or LONGDIRE.CTO,
//      and a list CACODEMON.DIR as CACODEMO.DIR, while the typed CACODEMON.DIR fails the name
//      checks (64).
// Several names found in the same round: the byte-wise smallest wins (upper case before lower
// case). For a directory on the way only directories count (a symbolic link counts as what it
// points to); the list itself may be any kind of entry. A directory that cannot be listed is
// only searched for the exact spelling.
//
// The name checks (length, characters, dots, the 8.3 form) count the typed characters, before
// any conversion to UTF-8.
// ".." and "." are applied to the typed name before the disk is asked, the way the user reads
// them; a ".." before the first typed part leaves the current directory for its parent, and no
// ".." may leave the root. Directories are entered one at a time from open descriptors, so the
// length of the host's absolute path never matters, however deep the current directory is.
//
// Every refusal says why, naming the host path that was tried or the name as typed (see
// FailureReason, base/run_error.hpp). Outcomes:
//   - a file, or a symbolic link to one: opened;
//   - no entry for the list: 53; a dangling symbolic link as the list: 53;
//   - a directory on the way that is missing, or is not a directory: 76;
//   - no permission to enter a directory or read the list: 75; a lock on the list: 70;
//   - a directory given as the list: 75, the answer a directory gets when opened as a file;
//   - a socket, or a device node without its device: 68;
//   - a FIFO or a character device is opened as a character device (see ListFile).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"
#include "base/unique_fd.hpp"
#include "dosfs/dos_name.hpp"

namespace doomtools {

// A list name that passed every check and is ready to be walked to.
struct ListPath {
    std::string typed;         // the name in the host's spelling, for the reason of a refusal
    char drive = 'C';          // upper case
    bool onKnownDrive = true;  // false: a drive letter other than C:, refused when opened
    bool fromRoot = false;
    std::size_t climb = 0;  // ".." steps out of the current directory before the first part
    std::vector<NamePart> parts;
};

// Why a directory is not opened as the list.
inline constexpr std::string_view directoryAsList = "a directory, not a list";

struct OpenedList {
    UniqueFd fd;
    std::string hostPath;  // where it lies: absolute, the current directory's path before it
};

class HostPath {
  public:
    explicit HostPath(std::string root = "/");

    // Builds the full name: the drive, the current directory when the name does not start at
    // the root, and the checks and shaping of every part. Raises 68 for an unknown drive
    // without a leading separator or an unobtainable current directory, 64 for a bad name.
    ListPath prepare(std::string_view name) const;

    // Finds the list on the disk and opens it for reading, without waiting for a FIFO's
    // writer (O_NONBLOCK is still set on the descriptor it returns). Raises the error of the
    // first failure: 68, 76, 75, 70, 53, 7 or a hardware error, with the host path tried up to
    // where it failed and why.
    OpenedList openForReading(const ListPath& path) const;

  private:
    // The host path a walk of the name starts from, after its ".." steps.
    std::string startOfWalk(const ListPath& path) const;

    std::string root_;
};

}  // namespace doomtools
