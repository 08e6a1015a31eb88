#pragma once
// Finding the file a command word names, the way execvp finds it: a word with a slash is a
// path as it stands, any other is looked for in each directory of PATH in turn (an empty
// directory is the current one).

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace doomtools::picbatch {

// The statuses a shell gives a command it could not start: a file of that name exists but
// cannot be run, or there is none.
constexpr int cannotRunStatus = 126;
constexpr int notFoundStatus = 127;

struct ProgramLookup {
    std::optional<std::string> path;  // the file to start, when one was found
    // When none was: cannotRunStatus when a file of that name exists but cannot be run,
    // else notFoundStatus.
    int failureStatus = 0;
};

// The lookup of a program's file on PATH for the commands of a batch, which name one program entry
// after entry: the file found last time is taken again, without a search, while the word and PATH
// are the same, each file the search passed over is still missing, and the file found is still the
// same file with the same owner, mode and status-change time (which a chmod, chown or ACL
// change moves), so that the system would still let it run. Anything else, a tool removed,
// replaced, made unrunnable or put earlier on PATH, is a search again.
// One stat for each directory before the tool's and one for the tool, where a search makes
// two for the tool and builds every name again.
class ProgramFinder {
  public:
    // `searchPath` is the value of PATH, or null when it is unset.
    ProgramLookup find(const std::string& word, const char* searchPath);

  private:
    struct Found {
        std::string word;
        std::optional<std::string> searchPath;
        std::vector<std::string> passedOver;  // each missing when it was looked at
        std::string file;
        dev_t device = 0;
        ino_t inode = 0;
        mode_t mode = 0;
        uid_t owner = 0;
        gid_t group = 0;
        timespec changed{};
    };
    bool stillFound(const Found& found, const std::string& word, const char* searchPath) const;

    std::optional<Found> last_;
};

}  // namespace doomtools::picbatch
