/*
 * Finds the WAD to work on and, only when something asks for it, the reference IWAD, and picks the
 * palette from the two. Both names go through hostPathFor, and failures are reported under the
 * name the user gave, which aboutFile receives beside the work. playPalette asks the WAD first and
 * the reference second, so a WAD with its own PLAYPAL never causes the IWAD to be opened here.
 */
#include "dmgraph/wad_location.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "dmgraph/file_failure.hpp"
#include "dmgraph/wad_pictures.hpp"
#include "dosfs/host_file_path.hpp"

namespace doomtools::dmgraph {
namespace {

constexpr const char* defaultWadName = "DOOM.WAD";

bool given(const char* variable) {
    return variable != nullptr && *variable != '\0';
}

// Whether the two paths name one file, through links of either kind.
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {};
    struct stat second {};
    // Inode numbers repeat across file systems, so the device must match too. A path that cannot
    // be examined equals nothing, and the caller goes on to its own checks.
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

WadLocation locateWad(const char* variable) {
    WadLocation wad;
    wad.name = given(variable) ? variable : defaultWadName;
    wad.hostPath = aboutFile(wad.name, [&] { return hostPathFor(wad.name); });
    return wad;
}

ReferenceIwad::ReferenceIwad(const char* variable, const WadLocation& wad)
    : wadHostPath_(wad.hostPath), named_(given(variable)) {
    location_.name = named_ ? variable : defaultWadName;
}

const WadFile* ReferenceIwad::file() {
    // Later calls answer from here, so the disk is searched once even when there turned out to be
    // no reference.
    if (looked_) return file_ ? &*file_ : nullptr;
    looked_ = true;
    location_.hostPath = aboutFile(location_.name, [&] { return hostPathFor(location_.name); });
    if (sameFile(location_.hostPath, wadHostPath_)) return nullptr;
    if (!named_) {
        // No DOOM.WAD beside the WAD is no reference; one that is there must be readable.
        struct stat status {};
        // Only ENOENT means absence. Any other error, such as a denied directory, goes on to the
        // open below.
        if (::stat(location_.hostPath.c_str(), &status) != 0 && errno == ENOENT) return nullptr;
    }
    file_ = aboutFile(location_.name, [&] { return WadFile::open(location_.hostPath, false); });
    return &*file_;
}

Palette playPalette(const WadFile& file, const WadLocation& wad, ReferenceIwad& reference) {
    if (file.find("PLAYPAL")) return aboutFile(wad.name, [&] { return wadPalette(file); });
    const WadFile* iwad = reference.file();
    if (iwad != nullptr && iwad->find("PLAYPAL")) {
        return aboutFile(reference.name(), [&] { return wadPalette(*iwad); });
    }
    const std::string missing = "no PLAYPAL lump, whose palette the pictures need";
    if (iwad != nullptr) {
        throw FileFailure(wad.name, missing + ", and the IWAD " + reference.name() +
                                        " has none either; name in DMGRAPH_IWAD the IWAD it is "
                                        "played with");
    }
    throw FileFailure(wad.name, missing +
                                    "; put the IWAD it is played with beside it as DOOM.WAD, or "
                                    "name the IWAD in DMGRAPH_IWAD");
}

}  // namespace doomtools::dmgraph
