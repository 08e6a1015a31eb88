/*
 * Builds the directory tree on disk that lookups are tried against, and tells whether a resolved
 * path stayed inside it. The constructor makes the entries, then the link, and records the root
 * both as made and resolved. A Visit borrows the tree to enter its working directory and goes back
 * on destruction, so the tree must outlive it.
 */
#include "name_tree.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "breach.hpp"

namespace doomtools::picbatch::fuzz {
namespace {

// Directories end in '/'. Names in several cases and spellings, one past 8.3, one not in
// ASCII, and a link that stays inside the tree, so that every round of the lookup has
// something to find.
constexpr std::array<std::string_view, 13> treeEntries = {
    "WAD.DIR",
    "pics.dir",
    "Pics.Dir",
    "DOOM/",
    "DOOM/TITLE.DIR",
    "DOOM/SUB/",
    "DOOM/SUB/HERE.DIR",
    "doom/",
    "LongDirectoryName/",
    "LongDirectoryName/LongListName.dir",
    "caf\xC3\xA9/",
    "caf\xC3\xA9/LIST.DIR",
    "NOREAD/",
};

constexpr std::string_view workingDirectory = "DOOM/SUB";

// Parents must come before their contents in the table, as mkdir makes one level only. DOOM/ and
// doom/ both succeed only where file names are case-sensitive.
void make(const std::string& root, std::string_view entry) {
    const std::string path = root + "/" + std::string(entry);
    if (entry.ends_with('/')) {
        require(mkdir(path.c_str(), 0755) == 0, "cannot make the tree");
        return;
    }
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    require(fd >= 0, "cannot make the tree");
    const std::string content = "TITLEPIC\r\n" + std::string(entry) + "\r\n";
    require(write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size()),
            "cannot write the tree");
    close(fd);
}

}  // namespace

NameTree::NameTree() {
    char pattern[] = "/tmp/picbatch-names-XXXXXX";
    // mkdtemp replaces the X's in pattern itself, so root_ is copied afterwards.
    require(mkdtemp(pattern) != nullptr, "cannot make the tree");
    root_ = pattern;
    for (std::string_view entry : treeEntries) make(root_, entry);
    // The relative target is resolved from the link's own directory, which keeps it inside the
    // tree.
    require(symlink("DOOM", (root_ + "/link").c_str()) == 0, "cannot make the tree");
    chmod((root_ + "/NOREAD").c_str(), 0);
    resolvedRoot_ = std::filesystem::canonical(root_).string();
    workingDirectory_ = root_ + "/" + std::string(workingDirectory);
}

NameTree::~NameTree() {
    // Gives the mode back first, since remove_all has to read the directory to empty it.
    chmod((root_ + "/NOREAD").c_str(), 0755);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

NameTree::Visit::Visit(const NameTree& tree)
    : home_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    require(home_ >= 0 && chdir(tree.workingDirectory_.c_str()) == 0, "cannot enter the tree");
}

NameTree::Visit::~Visit() {
    require(fchdir(home_) == 0, "cannot leave the tree");
    close(home_);
}

// The slash test rejects siblings: with root /tmp/a, /tmp/a/x is held but /tmp/ab is not. Equality
// is tested first, so the index stays within the longer path.
bool NameTree::holds(const std::string& resolvedPath) const {
    return resolvedPath == resolvedRoot_ ||
           (resolvedPath.starts_with(resolvedRoot_) && resolvedPath[resolvedRoot_.size()] == '/');
}

}  // namespace doomtools::picbatch::fuzz
