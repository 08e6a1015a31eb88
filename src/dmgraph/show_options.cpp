/*
 * Parses the words after --show into the command. parseShow walks them once, handling options
 * itself and handing the single picture word to setPicture, which decides between file and lump.
 * Every refusal is a UsageError, thrown while the command may already be partly filled.
 */
#include "dmgraph/show_options.hpp"

#include <string_view>

#include "dmgraph/command_line.hpp"

namespace doomtools::dmgraph {
namespace {

void setPicture(const std::string& word, Command& command) {
    if (word.empty()) throw UsageError("the picture to show is empty");
    std::optional<PictureFormat> format = formatOfPath(word);
    // "title.png" and "art/title.png" are files, and "art/title" is refused because its slash
    // rules out a lump name while no format can be told from it.
    if (format || word.find('/') != std::string::npos) {
        if (!format) throw UsageError("picture file " + word + " must end in .ppm, .gif or .png");
        command.picturePath = word;
        command.format = *format;
        return;
    }
    if (std::optional<std::string> problem = unnameableBecause(word)) {
        throw UsageError("lump name " + word + " " + *problem);
    }
    command.lumpName = word;
}

}  // namespace

void parseShow(std::span<const std::string> rest, Command& command) {
    command.action = Action::show;
    ShowOptions& show = command.show;
    // The options' values cannot show whether they were given, since "--scale 1" equals the
    // default, so these flags record it. For --offsets, markOrigin itself serves, and must be
    // false on entry.
    bool pictureGiven = false;
    bool colours = false;
    bool scale = false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        const std::string& argument = rest[i];
        if (argument == "--offsets" && !show.markOrigin) {
            show.markOrigin = true;
        } else if (argument == "--colours" && !colours) {
            const std::string& word = optionValue(rest, i, "16, 256 or 24bit");
            show.colours = colourModeNamed(word);
            if (!show.colours) throw UsageError("--colours takes 16, 256 or 24bit, not " + word);
            colours = true;
        } else if (argument == "--scale" && !scale) {
            show.scale = static_cast<int>(countUpTo(optionValue(rest, i, "a whole number"),
                                                    maxShowScale, "--scale takes a whole number"));
            scale = true;
        } else if (argument == "--offsets" || argument == "--colours" || argument == "--scale") {
            // Reached only by a repeat, as the branches above take the first use of each option.
            // It must stand before the next test, which would call the repeat unknown.
            throw UsageError(argument + " is given twice");
        } else if (argument.starts_with("--")) {
            // A file whose name begins with two dashes can still be shown by writing it as
            // ./--name.png.
            throw UsageError("unknown option " + argument + " after --show");
        } else if (pictureGiven) {
            throw UsageError("--show takes one lump name or picture file, not also " + argument);
        } else {
            setPicture(argument, command);
            pictureGiven = true;
        }
    }
    if (!pictureGiven) throw UsageError("--show must be followed by a lump name or picture file");
}

}  // namespace doomtools::dmgraph
