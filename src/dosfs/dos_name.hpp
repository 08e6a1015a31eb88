#pragma once
// The rules a list name must follow before any disk is asked: device words, the drive, the
// characters and dots allowed in a name part, and the 8.3 shape that parts are cut to.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"

namespace doomtools {

// What a device name gives when it is opened as the list.
enum class ListDevice {
    keyboard,    // KYBD: reads keys
    outputOnly,  // SCRN:, CONS:, LPT1:-LPT3: only take output
    serialPort,  // COM1:, COM2: read the text after the colon as port settings
    pipe,        // PIPE:
};

// A name of five characters or more whose fifth is a colon and whose first four are a device
// word, in any case. Everything after the colon is then not a file name.
std::optional<ListDevice> listDeviceOf(std::string_view name);

// The longest list name accepted, counted as the name was typed.
inline constexpr std::size_t maxListNameLength = 129;

// A name cut at its drive and separators, unchecked.
struct DosName {
    char drive;     // upper case; 'C', the only drive there is, when none was typed
    bool fromRoot;  // a separator follows the drive: the walk starts at the root
    std::vector<std::string_view> parts;  // views into the typed name, between separators; at
                                          // least one
};

DosName splitDosName(std::string_view name);

struct NamePart {
    Text typed;        // as the user typed it, in the PC character set
    std::string host;  // the typed part as the host spells it: the spelling looked for first
    Text folded;       // the part with its case folded, for the case-blind round
    Text shaped;       // folded and cut to 8.3; empty when the part has no 8.3 form
    std::size_t typedEnd = 0;  // where the part ends in the typed name, to name what led to it
};

// The parts left once "." and ".." have been applied. climb counts the ".." parts that lead
// out of the starting directory, before the first part.
struct CheckedName {
    std::size_t climb = 0;
    std::vector<NamePart> parts;
};

// Applies every check of a file name and raises error 64 on the first that fails. startDepth
// is how many levels a ".." may climb from where the walk starts (0 from the root).
CheckedName checkDosName(std::string_view name, const DosName& split, std::size_t startDepth);

// Applies "." and ".." to the parts the way the user reads them, unchecked otherwise; empty
// parts, from doubled separators, are passed over like ".". A part that cannot be cut to 8.3
// gets an empty shape. nullopt when a ".." climbs above the root. `split` must have been
// made from `name`.
std::optional<CheckedName> applyDots(std::string_view name, const DosName& split,
                                     std::size_t startDepth);

// An upper-case part cut to 8.3: a base longer than 8 characters without a dot gets a dot
// before its ninth character, which starts the extension; an extension keeps 3 characters.
// nullopt when the part cannot be shaped: a second dot, or a base over 8 with a dot already.
std::optional<Text> shapePart(std::string_view upperPart);

// The 8.3 form a name on the disk is found by: that of shapePart, and for a name with one dot
// whose base is longer than 8 characters, which no typed part can have, the base cut to 8 and
// the extension to 3 (CACODEMON.DIR is found as CACODEMO.DIR). nullopt for a name with more
// dots.
std::optional<Text> shapeDiskName(std::string_view upperName);

}  // namespace doomtools
