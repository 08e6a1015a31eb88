/*
 * Turns the words after the program's name into one Command, or throws a UsageError saying what is
 * wrong with them. The first word picks the form: --list, --each and --show hand the rest to
 * parsers of their own, and a word that is no option is a lump name, to be followed by -e or -s, a
 * path and switches. Parsers that walk the words share an index, which optionValue moves on to the
 * value it returns, so that the loop's own step then passes it. A batch uses unnameableBecause,
 * formatOfPath and extensionOf too, so a change to their rules reaches both forms.
 */
#include "dmgraph/command_line.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "base/text.hpp"

namespace doomtools::dmgraph {
namespace {

constexpr std::size_t maxLumpNameLength = 8;

struct LoneOption {
    std::string_view spelling;
    Action action;
};
// The count must match the rows: a spare one would be a row with an empty spelling, which an empty
// first argument would match.
constexpr std::array<LoneOption, 3> loneOptions{{
    {"--help", Action::help},
    {"--version", Action::version},
    {"--compact", Action::compact},
}};

struct FormatExtension {
    std::string_view upperCase;
    PictureFormat format;
};
// Upper case is required here, since formatOfPath raises a path's extension before comparing; a
// row in lower case would match no path.
constexpr std::array<FormatExtension, 3> formatExtensions{{
    {"PPM", PictureFormat::ppm},
    {"GIF", PictureFormat::gif},
    {"PNG", PictureFormat::png},
}};

// Over 8 characters, each run of 8 a name of its own: what picbatch hands over for a list
// whose lines end in LF alone, which does not separate entries there.
bool joinsSeveralNames(std::string_view name) {
    if (name.size() <= maxLumpNameLength) return false;
    for (std::size_t at = 0; at < name.size(); at += maxLumpNameLength) {
        // The last run may be shorter: 19 characters are checked as runs of 8, 8 and 3.
        if (unnameableBecause(name.substr(at, maxLumpNameLength))) return false;
    }
    return true;
}

void checkLumpName(const std::string& name) {
    // Told apart from the other problems because the message below quotes the name, and an empty
    // one would leave a gap in it.
    if (name.empty()) throw UsageError("the lump name is empty");
    if (std::optional<std::string> problem = unnameableBecause(name)) {
        std::string line = "lump name " + name + " " + *problem;
        if (joinsSeveralNames(name)) {
            line += "; a list with Linux line ends joins its lines into one name";
        }
        throw UsageError(line);
    }
}

// One word, singular or plural, for each choice: the same words for listing and inserting.
struct KindWord {
    std::string_view singular;
    std::string_view plural;
    KindChoice choice;
};
constexpr std::array<KindWord, 6> kindWords{{
    {"sprite", "sprites", {LumpRole::sprite}},
    {"flat", "flats", {LumpRole::flat}},
    {"patch", "patches", {LumpRole::patch}},
    {"graphic", "graphics", {LumpRole::graphic}},
    {"screen", "screens", {LumpRole::rawScreen}},
    {"picture", "pictures", {std::nullopt}},
}};

constexpr std::string_view kindWordsListed =
    "sprites, flats, patches, graphics, screens or pictures";
// Leaves out "pictures", which names no single role that a new lump could be given.
constexpr std::string_view kindWordsInserted = "sprite, flat, patch, graphic or screen";

KindChoice kindOfWord(const std::string& word, std::string_view taken) {
    for (const KindWord& entry : kindWords) {
        if (entry.singular == word || entry.plural == word) return entry.choice;
    }
    throw UsageError("unknown kind " + word + ": --kind takes " + std::string(taken));
}

// `--kind WORD` at `rest[i]`, once only.
KindChoice takeKind(std::span<const std::string> rest, std::size_t& i,
                    const std::optional<KindChoice>& already, std::string_view taken) {
    // Checked before the value is read, so that a second --kind at the very end is told as a
    // repeat and not as a missing word.
    if (already) throw UsageError("--kind is given twice");
    return kindOfWord(optionValue(rest, i, taken), taken);
}

// What follows --list: at most one pattern and one --kind, in either order, since a user adds
// the --kind to a line already typed as often as before it.
Command parseList(std::span<const std::string> rest) {
    Command command;
    command.action = Action::list;
    bool patternGiven = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::string& argument = rest[i];
        if (argument == "--kind") {
            command.kind = takeKind(rest, i, command.kind, kindWordsListed);
        } else if (argument.starts_with("--")) {
            // Two dashes make an option here; a word with a single dash, such as -x, is taken as a
            // pattern.
            throw UsageError("unknown option " + argument + " after --list");
        } else if (patternGiven) {
            throw UsageError("--list takes one pattern, not also " + argument);
        } else if (argument.empty()) {
            // An empty pattern in the Command means that none was given, so letting an empty word
            // through would list every lump.
            throw UsageError("the pattern is empty");
        } else {
            command.pattern = argument;
            patternGiven = true;
        }
    }
    return command;
}

// The words after NAME -e PATH or NAME -s PATH: -b for an extraction, --kind for an insert.
void parseSwitches(std::span<const std::string> rest, Command& command) {
    for (std::size_t i = 0; i < rest.size(); ++i) {
        // A second -b fails this test and falls to the next branch, where blackBackground tells
        // the two mistakes apart: it is still false when the action is an insert.
        if (rest[i] == "-b" && command.action == Action::extract && !command.blackBackground) {
            command.blackBackground = true;
        } else if (rest[i] == "-b") {
            throw UsageError(command.blackBackground ? "-b is given twice"
                                                     : "-b goes only with -e");
        } else if (rest[i] == "--kind" && command.action == Action::insert) {
            command.kind = takeKind(rest, i, command.kind, kindWordsInserted);
            // kindOfWord accepts "picture" whatever the use, so a choice without a role has to be
            // refused here. takeKind has moved `i`, so `rest[i]` in the message is the kind's word
            // and no longer --kind.
            if (!command.kind->role) {
                throw UsageError(
                    "--kind " + rest[i] +
                    " names several kinds; an insert takes one: " + std::string(kindWordsInserted));
            }
        } else if (rest[i] == "--kind") {
            throw UsageError("--kind goes only with -s or --list");
        } else {
            throw UsageError("unexpected argument " + rest[i]);
        }
    }
}

// The one argument after --new-wad or --delete.
std::string loneArgument(std::span<const std::string> arguments, const char* what) {
    // The span still begins with the option itself, unlike those given to parseList and
    // parseSwitches, so exactly two words are wanted.
    if (arguments.size() < 2) throw UsageError(arguments[0] + " must be followed by " + what);
    if (arguments.size() > 2) {
        throw UsageError(arguments[0] + " takes one argument, not also " + arguments[2]);
    }
    return arguments[1];
}

}  // namespace

// The result refers to the string inside `rest` and lives as long as that does. The word is taken
// whatever it holds, even when empty or spelled like an option, so checking it is left to the
// caller.
const std::string& optionValue(std::span<const std::string> rest, std::size_t& i,
                               std::string_view what) {
    if (i + 1 == rest.size()) {
        throw UsageError(rest[i] + " must be followed by " + std::string(what));
    }
    return rest[++i];
}

unsigned countUpTo(const std::string& word, unsigned most, std::string_view takes) {
    unsigned count = 0;
    auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), count);
    // from_chars takes no sign or leading blank for an unsigned number, so "-3" and "+3" are
    // errors, as is a number too large for the type. "4x" converts but stops before the end of the
    // word. With `most` at 256, "256" passes and "257" does not.
    if (error != std::errc() || end != word.data() + word.size() || count == 0 || count > most) {
        throw UsageError(std::string(takes) + " from 1 to " + std::to_string(most) + ", not " +
                         word);
    }
    return count;
}

bool KindChoice::admits(LumpRole candidate) const {
    if (role) return *role == candidate;
    // Without a role, the lump's kind decides, so a role belongs to "pictures" by what kindOfRole
    // says of it and there is no second list to keep in step.
    return kindOfRole(candidate) == LumpKind::picture;
}

std::string kindChoiceName(const KindChoice& choice) {
    return choice.role ? roleName(*choice.role) : "picture";
}

// A lump name is stored in 8 bytes; blanks and control bytes would not survive the batch
// front end's command line or the directory's NUL padding, and a name that reads as one of the
// options is taken for it.
std::optional<std::string> unnameableBecause(std::string_view name) {
    if (name.empty()) return "is empty";
    if (name.size() > maxLumpNameLength) return "is longer than 8 characters";
    // Bytes from 128 up are refused whether char is signed or not: negative they fall under the
    // first test, positive under the second. DEL, 127, lies just above '~'.
    auto unusable = [](char c) { return c <= ' ' || c > '~'; };
    if (std::any_of(name.begin(), name.end(), unusable)) {
        return "holds a blank, control or non-ASCII byte";
    }
    // The single-dash switches are matched whole, so a name such as "-EX" stays usable.
    if (name.starts_with("--") || name == "-e" || name == "-s") return "reads as an option";
    return std::nullopt;
}

std::string_view extensionOf(PictureFormat format) {
    for (const FormatExtension& entry : formatExtensions) {
        if (entry.format == format) return entry.upperCase;
    }
    return {};
}

std::optional<PictureFormat> formatOfPath(std::string_view path) {
    // With no separator, find_last_of gives npos, and adding 1 wraps to 0, which keeps the whole
    // path. Cutting the directory off first stops a dot in its name from counting:
    // "pics.gif/TITLE" has no extension.
    std::string_view last = path.substr(path.find_last_of("\\/") + 1);
    auto dot = last.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    // The text after the last dot counts, so "A.B.gif" is a GIF. A bare ".gif" works too, and
    // parseEach relies on that to look up the word after --format.
    Text extension = upperCase(last.substr(dot + 1));
    for (const FormatExtension& entry : formatExtensions) {
        if (entry.upperCase == extension) return entry.format;
    }
    return std::nullopt;
}

Command parseCommandLine(std::span<const std::string> arguments) {
    if (arguments.empty()) throw UsageError("no lump name and picture file given");
    if (arguments[0] == "--list") return parseList(arguments.subspan(1));
    if (arguments[0] == "--each") return parseEach(arguments.subspan(1));
    if (arguments[0] == "--show") {
        Command command;
        parseShow(arguments.subspan(1), command);
        return command;
    }
    if (arguments[0] == "--new-wad") {
        Command command;
        command.action = Action::newWad;
        command.newWadPath = loneArgument(arguments, "the name of the new WAD");
        if (command.newWadPath.empty()) throw UsageError("the name of the new WAD is empty");
        return command;
    }
    if (arguments[0] == "--delete") {
        Command command;
        command.action = Action::deleteLump;
        command.lumpName = loneArgument(arguments, "the name of the lump");
        checkLumpName(command.lumpName);
        return command;
    }
    for (const LoneOption& option : loneOptions) {
        if (arguments[0] != option.spelling) continue;
        if (arguments.size() > 1) throw UsageError(arguments[0] + " takes no other argument");
        Command command;
        command.action = option.action;
        return command;
    }
    // The known options have returned by now. Without this line a mistyped one would go on to
    // checkLumpName and be reported as a bad lump name.
    if (arguments[0].starts_with("--")) throw UsageError("unknown option " + arguments[0]);

    // An empty entry of a batch list gives the line "dmgraph  -e pics\.GIF"; split into
    // words, it has no name at all, and the switch comes first.
    if (arguments[0] == "-e" || arguments[0] == "-s") {
        throw UsageError("no lump name before " + arguments[0]);
    }

    Command command;
    command.lumpName = arguments[0];
    checkLumpName(command.lumpName);
    if (arguments.size() < 2) throw UsageError("-e PATH or -s PATH must follow the lump name");
    if (arguments[1] == "-e") {
        command.action = Action::extract;
    } else if (arguments[1] == "-s") {
        command.action = Action::insert;
    } else {
        throw UsageError("-e or -s must follow the lump name, not " + arguments[1]);
    }
    if (arguments.size() < 3) throw UsageError("the picture file must follow " + arguments[1]);
    command.picturePath = arguments[2];
    // Judged by the name alone, without opening the file; an empty path has no extension and is
    // refused here as well.
    std::optional<PictureFormat> format = formatOfPath(command.picturePath);
    if (!format) {
        throw UsageError("picture file " + command.picturePath + " must end in .ppm, .gif or .png");
    }
    command.format = *format;

    // The action must be set before this call, as it decides which switches are accepted. At least
    // three words are certain here, and exactly three leave an empty span.
    parseSwitches(arguments.subspan(3), command);
    return command;
}

}  // namespace doomtools::dmgraph
