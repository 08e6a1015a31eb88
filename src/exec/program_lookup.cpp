#include "exec/program_lookup.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

namespace doomtools::picbatch {
namespace {

// What the C library searches when PATH is unset.
constexpr const char* defaultSearchPath = "/bin:/usr/bin";

enum class Candidate { missing, notRunnable, runnable };

Candidate examine(const std::string& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0) return Candidate::missing;
    if (!S_ISREG(status.st_mode) || ::access(file.c_str(), X_OK) != 0) {
        return Candidate::notRunnable;
    }
    return Candidate::runnable;
}

// The files a search looked at before the one it found.
struct SearchTrail {
    std::vector<std::string> missing;
    bool onlyMissing = true;  // false: one was there but not runnable
};

ProgramLookup search(const std::string& word, const char* searchPath, SearchTrail* trail) {
    if (word.empty()) return {.path = std::nullopt, .failureStatus = notFoundStatus};
    if (word.find('/') != std::string::npos) {
        switch (examine(word)) {
            case Candidate::runnable:
                return {.path = word, .failureStatus = 0};
            case Candidate::notRunnable:
                return {.path = std::nullopt, .failureStatus = cannotRunStatus};
            case Candidate::missing:
                break;
        }
        return {.path = std::nullopt, .failureStatus = notFoundStatus};
    }
    // As execvp: a file found but not runnable is remembered, and the search goes on.
    bool sawNotRunnable = false;
    std::string_view directories = searchPath != nullptr ? searchPath : defaultSearchPath;
    while (true) {
        const std::size_t colon = directories.find(':');
        std::string_view directory = directories.substr(0, colon);
        std::string file = directory.empty() ? word : std::string(directory) + "/" + word;
        switch (examine(file)) {
            case Candidate::runnable:
                return {.path = std::move(file), .failureStatus = 0};
            case Candidate::notRunnable:
                sawNotRunnable = true;
                if (trail != nullptr) trail->onlyMissing = false;
                break;
            case Candidate::missing:
                if (trail != nullptr) trail->missing.push_back(std::move(file));
                break;
        }
        if (colon == std::string_view::npos) break;
        directories.remove_prefix(colon + 1);
    }
    return {.path = std::nullopt,
            .failureStatus = sawNotRunnable ? cannotRunStatus : notFoundStatus};
}

// As the search has it: whatever cannot be looked at is not there.
bool isMissing(const std::string& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) != 0;
}

bool sameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

bool ProgramFinder::stillFound(const Found& found, const std::string& word,
                               const char* searchPath) const {
    if (found.word != word) return false;
    if (searchPath == nullptr ? found.searchPath.has_value()
                              : !found.searchPath || *found.searchPath != searchPath) {
        return false;
    }
    for (const std::string& file : found.passedOver) {
        if (!isMissing(file)) return false;
    }
    struct stat status {};
    return ::stat(found.file.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           status.st_dev == found.device && status.st_ino == found.inode &&
           status.st_mode == found.mode && status.st_uid == found.owner &&
           status.st_gid == found.group && sameTime(status.st_ctim, found.changed);
}

ProgramLookup ProgramFinder::find(const std::string& word, const char* searchPath) {
    if (last_ && stillFound(*last_, word, searchPath)) {
        return {.path = last_->file, .failureStatus = 0};
    }
    last_.reset();
    SearchTrail trail;
    ProgramLookup lookup = search(word, searchPath, &trail);
    // A file passed over that exists may become runnable without its name changing: only a
    // search can tell, so such a result is not kept.
    if (!lookup.path || !trail.onlyMissing) return lookup;
    // The file as it is now, and then whether it may still be run: a file changed after the
    // stat no longer matches it, and the next command searches again.
    struct stat status {};
    if (::stat(lookup.path->c_str(), &status) != 0 || ::access(lookup.path->c_str(), X_OK) != 0) {
        return lookup;
    }
    Found found;
    found.passedOver = std::move(trail.missing);
    found.word = word;
    if (searchPath != nullptr) found.searchPath = searchPath;
    found.file = *lookup.path;
    found.device = status.st_dev;
    found.inode = status.st_ino;
    found.mode = status.st_mode;
    found.owner = status.st_uid;
    found.group = status.st_gid;
    found.changed = status.st_ctim;
    last_ = std::move(found);
    return lookup;
}

}  // namespace doomtools::picbatch
