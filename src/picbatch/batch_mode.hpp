#pragma once
// Whether a batch run extracts pictures from the WAD or inserts them. The first question's
// answer; every text that tells the two apart comes from it here and nowhere else.

#include <string_view>

namespace doomtools::picbatch {

enum class BatchMode { extract, insert };

struct ModeWords {
    std::string_view label;              // before each entry's name: "Extracting "
    std::string_view directoryQuestion;  // "Image destination directory (EX: C:\DOOM\DOOMPIC)"
    std::string_view toolSwitch;         // between the lump name and the path: " -e "
    std::string_view verb;               // what a run did to a picture: "created"
    std::string_view logName;            // the run log's mode field: "extract"
};

constexpr ModeWords modeWords(BatchMode mode) {
    if (mode == BatchMode::insert) {
        return {.label = "Inserting ",
                .directoryQuestion = "Image source directory (EX: C:\\DOOM\\DOOMPIC)",
                .toolSwitch = " -s ",
                .verb = "inserted",
                .logName = "insert"};
    }
    return {.label = "Extracting ",
            .directoryQuestion = "Image destination directory (EX: C:\\DOOM\\DOOMPIC)",
            .toolSwitch = " -e ",
            .verb = "created",
            .logName = "extract"};
}

}  // namespace doomtools::picbatch
