// Arbitrary typed names through the list-name checks, the list lookup and the mapping of
// command-line names, on a small fixed tree (see name_tree.hpp).
//
// What must hold whatever the name:
//   - a name the checks pass obeys the name rules: at most the longest length, no forbidden or
//     control character in a part, at most one dot and at most 8 characters before it;
//   - a list found is opened inside the tree, whatever ".." and the case rounds did; when its
//     directory holds the name exactly as typed, that is the file opened, and otherwise, for a
//     name in ASCII, the byte-wise smallest name equal to it but for case, if there is one;
//   - a command-line name maps to a directory inside the tree that exists, and a last part
//     that names a file;
//   - the only failures are the run-time errors the lookup documents, and PathError.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/run_error.hpp"
#include "breach.hpp"
#include "dosfs/dos_name.hpp"
#include "dosfs/host_file_path.hpp"
#include "dosfs/host_path.hpp"
#include "name_tree.hpp"

namespace {

using doomtools::picbatch::fuzz::require;

const doomtools::picbatch::fuzz::NameTree& tree() {
    static const doomtools::picbatch::fuzz::NameTree made;
    return made;
}

constexpr std::array listOpenErrors = {
    doomtools::badFileName,   doomtools::deviceUnavailable,   doomtools::pathNotFound,
    doomtools::fileNotFound,  doomtools::pathFileAccessError, doomtools::permissionDenied,
    doomtools::outOfMemory,   doomtools::diskNotReady,        doomtools::diskMediaError,
    doomtools::deviceIoError,
};

bool isListOpenError(doomtools::ErrorNumber number) {
    return std::find(listOpenErrors.begin(), listOpenErrors.end(), number) != listOpenErrors.end();
}

void checkPartRules(std::string_view typed) {
    if (typed == "." || typed == "..") return;
    constexpr std::string_view forbidden = "\"+,:;<=>[]|*?";
    for (char c : typed) {
        require(static_cast<unsigned char>(c) >= 32 && forbidden.find(c) == std::string_view::npos,
                "a part passed with a forbidden character");
    }
    const std::size_t dot = typed.find('.');
    if (dot == std::string_view::npos) return;
    require(typed.find('.', dot + 1) == std::string_view::npos, "a part passed with two dots");
    require(dot <= 8, "a part passed with more than 8 characters before its dot");
}

std::string resolvedOpenFile(int fd) {
    return std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd)).string();
}

bool isAscii(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string asciiLower(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// The first two rounds of the lookup, for a list that is a file in the tree: its directory is
// where the walk ended, as the tree has no links to files.
void checkListChoice(const std::filesystem::path& opened, const std::string& typed) {
    namespace fs = std::filesystem;
    const fs::path directory = opened.parent_path();
    std::error_code missing;
    if (fs::exists(fs::symlink_status(directory / typed, missing))) {
        require(fs::canonical(directory / typed) == opened, "not the list named exactly");
        return;
    }
    if (!isAscii(typed)) return;
    std::optional<std::string> smallest;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
        const std::string name = entry.path().filename().string();
        if (asciiLower(name) != asciiLower(typed)) continue;
        if (!smallest || name < *smallest) smallest = name;
    }
    if (smallest) {
        require(opened.filename() == *smallest, "not the smallest name equal but for case");
    }
}

void tryList(std::string_view name) {
    const doomtools::HostPath host(tree().root());
    doomtools::ListPath path;
    try {
        path = host.prepare(name);
    } catch (const doomtools::RunError& error) {
        require(error.number() == doomtools::badFileName ||
                    error.number() == doomtools::deviceUnavailable,
                "the checks raised another error");
        return;
    }
    require(name.size() <= doomtools::maxListNameLength, "a name past the longest passed");
    for (const doomtools::NamePart& part : path.parts) checkPartRules(part.typed);
    int fd = -1;
    try {
        fd = host.openForReading(path).fd.release();
    } catch (const doomtools::RunError& error) {
        require(isListOpenError(error.number()), "the lookup raised another error");
        return;
    }
    const std::string opened = resolvedOpenFile(fd);
    struct stat status {};
    const bool isFile = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    close(fd);
    require(tree().holds(opened), "a list opened outside the tree");
    if (isFile && !path.parts.empty()) checkListChoice(opened, path.parts.back().host);
}

void tryCommandLineName(std::string_view name) {
    std::string mapped;
    try {
        mapped = doomtools::hostPathFor(name, tree().root());
    } catch (const doomtools::PathError&) {
        return;
    }
    const std::filesystem::path path(mapped);
    const std::string last = path.filename().string();
    require(!last.empty() && last != "." && last != "..", "a name mapped to no file");
    const std::filesystem::path directory = path.has_parent_path() ? path.parent_path() : ".";
    std::error_code missing;
    const std::filesystem::path resolved = std::filesystem::canonical(directory, missing);
    require(!missing, "a name mapped into a directory that is not there");
    require(tree().holds(resolved.string()), "a name mapped outside the tree");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    const doomtools::picbatch::fuzz::NameTree::Visit visit(tree());
    tryList(name);
    // A command line cannot carry a NUL: the argument ends there.
    tryCommandLineName(name.substr(0, name.find('\0')));
    (void)doomtools::listDeviceOf(name);
    return 0;
}
