#include "dmgraph/output_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

#include "base/write_all.hpp"

namespace doomtools::dmgraph {
namespace {

[[noreturn]] void raiseSystemError(int error, const char* what) {
    throw std::system_error(error, std::generic_category(), what);
}

std::optional<mode_t> existingPermissions(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return std::nullopt;
    return status.st_mode & 07777;
}

// Once per directory and run: a batch writes thousands of pictures into one directory, and a
// writer that is gone stays gone.
void removeLeftoversOnce(const std::string& hostPath) {
    static std::mutex guard;
    static std::set<std::filesystem::path> swept;
    std::filesystem::path directory = std::filesystem::path(hostPath).parent_path();
    {
        std::lock_guard lock(guard);
        if (!swept.insert(directory).second) return;
    }
    removeLeftoversBeside(hostPath);
}

}  // namespace

// The data is not synced: a kill cannot tear a rename, and a picture file can always be
// written again from the WAD, so the time a sync costs per picture buys too little.
void writeFileReplacing(const std::string& hostPath, std::span<const std::uint8_t> bytes,
                        const BesideCalls& calls) {
    removeLeftoversOnce(hostPath);
    std::optional<mode_t> permissions = existingPermissions(hostPath);
    BesideFile file(hostPath, 0666, calls);
    if (int error = writeAll(file.fd(), std::as_bytes(bytes)); error != 0) {
        raiseSystemError(error, "cannot write");
    }
    if (permissions && fchmod(file.fd(), *permissions) != 0) {
        raiseSystemError(errno, "cannot set the permissions");
    }
    // Before the file takes the name, so that the name never holds a file that is not whole.
    if (int error = file.closeWritten(); error != 0) raiseSystemError(error, "cannot write");
    if (!permissions) {
        // Where no file has the name yet, the whole file takes it in one step, and the
        // directory is changed once rather than three times: a batch writes thousands.
        try {
            file.putInPlaceAsNew();
            return;
        } catch (const std::system_error& taken) {
            if (taken.code() != std::errc::file_exists) throw;
        }
    }
    file.putInPlaceBySwap();
}

}  // namespace doomtools::dmgraph
