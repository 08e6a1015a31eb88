/*
 * Puts a picture file into a WAD as a lump, or takes a lump out. The picture is read and brought
 * into the WAD's play palette, then insertInto looks the name up: a lump found is replaced and
 * keeps its kind, a name not found becomes a new lump whose role and place are worked out. Both
 * ways set the picture's offsets, encode it and change the WAD as their last step that can refuse,
 * while warnings and notes gather in the InsertReport the caller gets back.
 */
#include "dmgraph/insert.hpp"

#include <algorithm>
#include <new>

#include "dmgraph/file_failure.hpp"
#include "dmgraph/lump_kind_choice.hpp"
#include "dmgraph/new_lump.hpp"
#include "dmgraph/read_image.hpp"
#include "dmgraph/wad_pictures.hpp"
#include "pictures/picture_files.hpp"

namespace doomtools::dmgraph {
namespace {

// A warning for what the file holds that the picture leaves out.
std::optional<std::string> unusedPartOf(const Command& command, const PictureFile& read) {
    if (!read.animated) return std::nullopt;
    return command.picturePath +
           ": an animated PNG: its default image is inserted, and the animation is not used";
}

// The lump's bytes as `kind`; a problem is the picture file's, told with the lump it was for.
std::vector<std::uint8_t> encodeAs(LumpRole role, const IndexedPicture& picture,
                                   const Command& command) {
    // Not left to aboutFile, because a format problem here has to tell the role and the lump too:
    // the same picture might be fine as another kind.
    try {
        return encodeLump(kindOfRole(role), picture);
    } catch (const FormatError& error) {
        throw FileFailure(command.picturePath, "as the " + std::string(roleName(role)) + " " +
                                                   command.lumpName + ": " + error.what());
    } catch (const std::bad_alloc&) {
        throw FileFailure(command.picturePath, "out of memory");
    }
}

std::size_t holesIn(const IndexedPicture& picture) {
    return static_cast<std::size_t>(
        std::count(picture.pixels.begin(), picture.pixels.end(), transparentPixel));
}

// The lump already there decides the kind, and --kind can merely agree or fail. Its old bytes
// serve three ends: telling the kind, supplying the indices to keep, and supplying offsets and a
// count of holes to compare with. `picture` is insertInto's own copy, so setting its offsets
// leaves the caller's picture alone.
void replaceLump(const Command& command, const WadLocation& wad, WadFile& file, std::size_t index,
                 const Palette& palette, const PictureFile& read, IndexedPicture& picture,
                 InsertReport& report) {
    std::vector<std::uint8_t> old = aboutFile(wad.name, [&] { return file.read(index); });
    // None means the bytes and place of the lump do not show what it is; it then stays untouched,
    // as no encoding could be chosen for it.
    std::optional<LumpKind> kind = lumpKindAt(file, index, old);
    if (!kind) {
        throw FileFailure(wad.name, noKindMessage(file, index, old) + ", so it is not replaced");
    }
    const LumpRole role = roleOf(*kind, file.namespaceOf(index));
    if (command.kind && !command.kind->admits(role)) {
        throw FileFailure(wad.name, "lump " + command.lumpName + " is a " + roleName(role) +
                                        ", not a " + kindChoiceName(*command.kind) +
                                        "; --kind chooses what a new lump becomes, and a "
                                        "replaced lump stays what it is");
    }
    IndexedPicture replaced = aboutFile(wad.name, [&] { return decodeLump(*kind, old); });
    keepTwinIndices(picture, replaced, palette);
    if (*kind == LumpKind::picture) {
        // A file without offsets leaves the lump those it had.
        PictureOffsets offsets =
            read.offsets.value_or(PictureOffsets{replaced.leftOffset, replaced.topOffset});
        picture.leftOffset = offsets.left;
        picture.topOffset = offsets.top;
        // Holes written black by an extraction with -b come back as black pixels.
        const std::size_t holes = holesIn(replaced);
        // Warns when the last hole goes: an old lump with 12 holes and a new picture with none is
        // told, but one hole left in the new picture keeps it silent.
        if (holes > 0 && holesIn(picture) == 0) {
            report.warnings.push_back(command.picturePath + ": no transparent pixels, where the " +
                                      roleName(role) + " " + command.lumpName + " had " +
                                      std::to_string(holes) +
                                      "; it is now opaque (was it extracted with -b?)");
        }
    }
    std::vector<std::uint8_t> bytes = encodeAs(role, picture, command);
    // Comes after the checks and the encoding, so that a picture refused by them leaves the lump
    // as it was.
    aboutFile(wad.name, [&] { file.replace(index, bytes); });
}

// The name a new lump is stored under: as typed, unless it is written with ^ for the \ of the
// reference IWAD's lump it stands for, which a lump of the typed name in the WAD would not
// replace in the game.
std::string nameOfNewLump(const std::string& typed, const WadFile* reference) {
    // A name the reference knows as typed is kept. With VILE^1 typed and VILE\1 in the reference,
    // the second lookup gives VILE\1, which is then stored; when that finds nothing either, the
    // typed name stands.
    if (reference == nullptr || reference->find(typed)) return typed;
    std::optional<std::size_t> index = findLumpNamed(*reference, typed);
    return index ? std::string(reference->entries()[*index].name) : typed;
}

// Works with or without a reference IWAD: `iwad` is null when there is none, and problems in
// choosing the role or offsets are then told about the WAD itself. From here on `name`, not
// command.lumpName, is what the lump is called.
void addLump(const Command& command, const WadLocation& wad, WadFile& file,
             ReferenceIwad& reference, const PictureFile& read, IndexedPicture& picture,
             InsertReport& report) {
    const WadFile* iwad = reference.file();
    const std::string& aboutReference = iwad != nullptr ? reference.name() : wad.name;
    const std::string name = nameOfNewLump(command.lumpName, iwad);
    // Stays empty without --kind, which leaves the role to be found from the name and the two
    // WADs.
    std::optional<LumpRole> chosen;
    if (command.kind) chosen = command.kind->role;
    const LumpRole role =
        aboutFile(aboutReference, [&] { return roleOfNewLump(name, file, iwad, chosen); });
    if (kindOfRole(role) == LumpKind::picture) {
        // Set by offsetsOfNewLump when it had to make the offsets up, so that the user is told
        // which numbers were taken.
        bool guessed = false;
        PictureOffsets offsets = aboutFile(aboutReference, [&] {
            return offsetsOfNewLump(name, role, read.offsets, picture, iwad, guessed);
        });
        picture.leftOffset = offsets.left;
        picture.topOffset = offsets.top;
        if (guessed) {
            report.warnings.push_back(
                command.picturePath + ": no offsets for the new sprite " + storedLumpName(name) +
                ", which takes " + std::to_string(offsets.left) + ", " +
                std::to_string(offsets.top) + " (half its width, its height)");
        }
    }
    std::vector<std::uint8_t> bytes = encodeAs(role, picture, command);
    // Found just before the insert, since the position holds for the directory as it is now.
    NewLumpPlace place = placeOfNewLump(file, role);
    aboutFile(wad.name, [&] { file.insert(place.position, name, bytes, place.enclosing); });
    // Noted once the insert has gone through, so a failed one never claims an added lump.
    report.notes.push_back(storedLumpName(name) + " is new to " + wad.name + ": added as a " +
                           roleName(role));
}

}  // namespace

PictureFile readPictureFile(const Command& command) {
    return aboutFile(command.picturePath,
                     [&] { return readImage(command.picturePath, command.format); });
}

WadFile openWadForInsert(const WadLocation& wad) {
    WadFile file = aboutFile(wad.name, [&] { return WadFile::open(wad.hostPath, true); });
    // A batch of inserts then needs no manual --compact, and the WAD cannot grow without end.
    file.keepNearCompactSize();
    return file;
}

// A picture that cannot be converted is the picture file's fault, not the WAD's, and is told so.
IndexedPicture inPalette(const Command& command, const PictureFile& read, const Palette& palette) {
    return aboutFile(command.picturePath, [&] { return toIndexed(read.image, palette); });
}

// `picture` is taken by value because both branches write offsets into it. `file` must come from
// openWadForInsert and `picture` must be in `palette`, as the indices are compared and stored
// without another conversion.
InsertReport insertInto(const Command& command, const WadLocation& wad, WadFile& file,
                        ReferenceIwad& reference, const Palette& palette, const PictureFile& read,
                        IndexedPicture picture) {
    InsertReport report;
    if (std::optional<std::string> unused = unusedPartOf(command, read)) {
        report.warnings.push_back(*unused);
    }
    if (std::optional<std::size_t> index = findLumpNamed(file, command.lumpName)) {
        replaceLump(command, wad, file, *index, palette, read, picture, report);
    } else {
        addLump(command, wad, file, reference, read, picture, report);
    }
    // Asked after the change, because the warning speaks of an update already appended.
    if (std::optional<std::string> warning = compactionWarning(wad, file)) {
        report.warnings.push_back(*warning);
    }
    return report;
}

std::optional<std::string> compactionWarning(const WadLocation& wad, const WadFile& file) {
    const std::optional<std::string>& refusal = file.compactionRefusal();
    if (!refusal) return std::nullopt;
    return wad.name + ": cannot be compacted in its directory (" + *refusal +
           "), so the update was appended and the WAD grows";
}

// The picture file is read before the WAD is opened, so a bad picture fails without the WAD being
// opened at all. The palette comes next, as the conversion to indices needs it.
InsertReport insertPicture(const Command& command, const WadLocation& wad,
                           ReferenceIwad& reference) {
    PictureFile read = readPictureFile(command);
    WadFile file = openWadForInsert(wad);
    Palette palette = playPalette(file, wad, reference);
    return insertInto(command, wad, file, reference, palette, read,
                      inPalette(command, read, palette));
}

// Finds the lump by the same lookup as insertInto, but a missing name is a failure here, where an
// insert would add it. The report can hold a compaction warning and no notes.
InsertReport deleteLump(const Command& command, const WadLocation& wad) {
    WadFile file = openWadForInsert(wad);
    std::optional<std::size_t> index = findLumpNamed(file, command.lumpName);
    if (!index) throw FileFailure(wad.name, "no lump named " + command.lumpName);
    aboutFile(wad.name, [&] { file.erase(*index); });
    InsertReport report;
    if (std::optional<std::string> warning = compactionWarning(wad, file)) {
        report.warnings.push_back(*warning);
    }
    return report;
}

}  // namespace doomtools::dmgraph
