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

}  // namespace

ProgramLookup lookUpProgram(const std::string& word, const char* searchPath) {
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
                break;
            case Candidate::missing:
                break;
        }
        if (colon == std::string_view::npos) break;
        directories.remove_prefix(colon + 1);
    }
    return {.path = std::nullopt,
            .failureStatus = sawNotRunnable ? cannotRunStatus : notFoundStatus};
}

}  // namespace doomtools::picbatch
