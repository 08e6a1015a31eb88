#pragma once
// dmgraph NAME -s PATH: a picture file put into the WAD as a lump; and dmgraph --delete NAME,
// which takes a lump out again.

#include <optional>
#include <string>
#include <vector>

#include "dmgraph/command_line.hpp"
#include "dmgraph/wad_location.hpp"
#include "pictures/images.hpp"
#include "pictures/palette.hpp"
#include "pictures/picture_files.hpp"
#include "wad/wad_file.hpp"

namespace doomtools::dmgraph {

// What an insert that went through has to tell: a note of what it did that a replacement does
// not do, for standard output, and warnings of what the user may not have meant, each one line.
struct InsertReport {
    std::vector<std::string> notes;
    std::vector<std::string> warnings;
};

// Replaces the lump the game finds under the name, as the kind of lump it is, or adds a new
// one where the game looks for its kind. FileFailure naming the WAD, the reference IWAD or the
// picture file when one is at fault; the WAD is then as it was.
InsertReport insertPicture(const Command& command, const WadLocation& wad,
                           ReferenceIwad& reference);

// The steps of insertPicture, for a batch that opens the WAD once, reads its picture files on
// several threads and stages every insert in one update. A batch's entry takes the very steps
// a single insert takes, so that both decide, warn and note alike.
//
// The picture file the command names, read whole and decoded; FileFailure about it.
PictureFile readPictureFile(const Command& command);
// Opened for update, kept near its compact size as every insert keeps it.
WadFile openWadForInsert(const WadLocation& wad);
// The picture in the palette's colours; FileFailure about the picture file.
IndexedPicture inPalette(const Command& command, const PictureFile& read, const Palette& palette);
// Replaces or adds the lump in `file` (staged, when `file` stages its updates).
InsertReport insertInto(const Command& command, const WadLocation& wad, WadFile& file,
                        ReferenceIwad& reference, const Palette& palette, const PictureFile& read,
                        IndexedPicture picture);

// Takes the lump the game finds under the name out of the WAD's directory, updating it as an
// insert does. FileFailure about the WAD when it has no such lump.
// Its report holds at most the warning of compactionWarning().
InsertReport deleteLump(const Command& command, const WadLocation& wad);

// The warning for an update that could not rewrite the WAD beside itself and appended instead;
// none when it did not have to.
std::optional<std::string> compactionWarning(const WadLocation& wad, const WadFile& file);

}  // namespace doomtools::dmgraph
