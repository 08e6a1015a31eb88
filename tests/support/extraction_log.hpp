#pragma once
// One extraction run of two entries, the run the README shows: its list, the answers that
// start it and the rows it leaves on the screen, with their colours. The unit test of the
// batch run and the run of the built program on a pseudo-terminal check the same rows.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace doomtools::picbatch::test {

struct ExtractionRun {
    std::string listName = "WAD.DIR";
    std::string listContents = "TITLEPIC\r\nPIC2\r\n";
    // Typed at the questions; the directory and list answers are lines, ended by Enter.
    std::string mode = "E";
    std::string directory = "C:\\DOOM\\DOOMPIC";
    std::string list = "";      // WAD.DIR
    std::string format = "\r";  // GIF
    std::string background = "Y";
};

struct LogRow {
    static constexpr int unchecked = -1;
    std::string text;  // in the tool's place: the entry the tool runs for
    int colour;        // the PC colour of the row's text, on black
    bool toolsPlace = false;
};

// From the last answer to the summary. Between "Extracting" and "Writing" the tool's output
// stands, in its own light grey.
inline const std::vector<LogRow> extractionLogRows = {
    {"Do you want a black backround (Y/N)? Y", LogRow::unchecked},
    {"", LogRow::unchecked},
    {"", LogRow::unchecked},
    {"", LogRow::unchecked},
    {std::string(79, '-'), 14},
    {"Extracting TITLEPIC.....................", 12},
    {"TITLEPIC", 7, true},
    {"Writing C:\\DOOM\\DOOMPIC\\TITLEPIC.GIF!", 9},
    {std::string(79, '-'), 14},
    {"Extracting PIC2.....................", 12},
    {"PIC2", 7, true},
    {"Writing C:\\DOOM\\DOOMPIC\\PIC2.GIF!", 9},
    {std::string(79, '-'), 14},
    {"", LogRow::unchecked},
    {"End of WAD.DIR encountered.", 15},
    {"", LogRow::unchecked},
    {" 2  images worked with.", 15},
    {"", LogRow::unchecked},
    {" 2  GIF images created.", 15},
};

// The rows with the tool's places filled: `toolShows` gives the row the tool writes for an
// entry, or nothing for a tool that writes nothing.
inline std::vector<LogRow> extractionLog(
    const std::function<std::optional<std::string>(const std::string& entry)>& toolShows) {
    std::vector<LogRow> rows;
    for (const LogRow& row : extractionLogRows) {
        if (!row.toolsPlace) {
            rows.push_back(row);
        } else if (std::optional<std::string> shown = toolShows(row.text)) {
            rows.push_back({*shown, row.colour});
        }
    }
    return rows;
}

// The column of the row's first character that is not blank, from 1; 0 for a blank row.
inline int firstShownColumn(const std::string& text) {
    const std::size_t at = text.find_first_not_of(' ');
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

}  // namespace doomtools::picbatch::test
