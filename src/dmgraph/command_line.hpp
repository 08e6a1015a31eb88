#pragma once
// The tool's command line, as the batch front end builds it: NAME -e PATH [-b] or NAME -s PATH;
// or one of --help, --version and --compact alone; or, typed by a user making a batch list or a
// WAD of their own: NAME -s PATH --kind KIND, --list [PATTERN] [--kind KIND] (the pattern and
// --kind in either order), --new-wad FILE and --delete NAME; or, in a script, --each LIST with
// -e DIR or -s DIR; or --show (show_options.hpp).

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "dmgraph/lump_kind_choice.hpp"
#include "dmgraph/show_options.hpp"

namespace doomtools::dmgraph {

enum class PictureFormat { ppm, gif, png };

enum class Action {
    help,
    version,
    compact,
    extract,
    insert,
    list,
    newWad,
    deleteLump,
    eachExtract,  // --each LIST -e DIR
    eachInsert,   // --each LIST -s DIR
    show,
};

// What --kind names: one role, or with --list every lump in the picture format at once.
struct KindChoice {
    std::optional<LumpRole> role;  // none: sprites, patches and graphics alike ("pictures")
    bool admits(LumpRole candidate) const;
    bool operator==(const KindChoice&) const = default;
};
// The word for the choice in messages: "sprite", "raw screen", "picture".
std::string kindChoiceName(const KindChoice& choice);

struct Command {
    Action action = Action::help;
    std::string lumpName;     // as given; looked up ignoring case
    std::string picturePath;  // as given, DOS or host style
    std::string newWadPath;   // --new-wad: the file made, as given
    PictureFormat format = PictureFormat::ppm;
    bool blackBackground = false;    // -b: transparent pixels written black
    std::string pattern;             // --list: the names listed; empty lists every one
    std::optional<KindChoice> kind;  // --kind: the kind listed, or a new lump's role
    // --each: the list (a file, or - for standard input), the directory of its picture files,
    // the threads (0: one per processor), no progress line, and no insert unless every one.
    std::string listPath;
    std::string directory;
    unsigned jobs = 0;
    bool quiet = false;
    bool allOrNothing = false;
    ShowOptions show;  // --show: how the picture is drawn
    bool operator==(const Command&) const = default;
};

// A command line the tool does not understand; the message says what is wrong with it.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The arguments after the program's name. Raises UsageError.
Command parseCommandLine(std::span<const std::string> arguments);

// What follows --each: LIST, then -e DIR or -s DIR and the batch's options in any order.
// Raises UsageError.
Command parseEach(std::span<const std::string> rest);

// For the options' parsers: the word after the option at `rest[i]`, which it takes, `i` moved
// on to it. UsageError "OPTION must be followed by WHAT" when there is none.
const std::string& optionValue(std::span<const std::string> rest, std::size_t& i,
                               std::string_view what);
// `word` as a whole number from 1 to `most`. UsageError "TAKES from 1 to MOST, not WORD"
// otherwise, where `takes` says which option takes what ("-j takes a number of threads").
unsigned countUpTo(const std::string& word, unsigned most, std::string_view takes);

// Why no command line of the tool can name the lump `name`, worded to follow "lump name NAME";
// none when one can.
std::optional<std::string> unnameableBecause(std::string_view name);

// The extension of the format's files, in upper case as picbatch writes it: "GIF".
std::string_view extensionOf(PictureFormat format);

// The format named by the extension of the path's last part, in any case.
std::optional<PictureFormat> formatOfPath(std::string_view path);

}  // namespace doomtools::dmgraph
