#include "picbatch/dialogue.hpp"

#include "keys/line_editor.hpp"
#include "picbatch/colours.hpp"

namespace picbatch {
namespace {

using namespace colours;

constexpr std::chrono::milliseconds farewellPause{1000};

const Text esc = "\x1b";
const Text enter = "\r";

void writeIn(Console& console, int foreground, std::string_view text) {
    console.setColours(foreground, black);
    console.write(text);
}

}  // namespace

Text bannerLine(std::string_view title) {
    const std::string_view stars = "* * * *";
    Text middle = Text(stars) + " " + Text(title) + " " + Text(stars);
    const int padding = screenColumns - static_cast<int>(middle.size());
    const int left = padding / 2;
    return repeatChar(left, ' ') + middle + repeatChar(padding - left, ' ');
}

NextStep startScreen(Program& program) {
    Console& console = program.console();
    program.check();
    console.selectTextMode();
    console.clearScreen();
    program.check();
    console.setColours(yellow, lightBlue);
    // A full 80-column row followed by a line end moves down one row only, so row 2 stays
    // empty only thanks to the second line end.
    console.writeLine(bannerLine(bannerTitle));
    console.endLine();
    program.check();
    console.setColours(brightWhite, black);
    console.writeLine(
        "This program acts like a bath file for multiple image extraction/insertion.");
    console.writeLine("DMGRAPH.EXE V1.0 by Harwoodsley does the actual extraction/insertion.");
    console.writeLine("A .DIR file tells the program which images to work with.");
    console.endLine();
    program.check();
    console.setColours(lightRed, black);
    console.writeLine(repeatChar(80, '-'));
    return ProgramStep::modeQuestion;
}

NextStep modeQuestion(Program& program) {
    Console& console = program.console();
    BatchState& state = program.state;
    program.check();
    state.key.clear();
    console.setColours(yellow, black);
    program.check();
    console.positionCursor(9, 1);
    console.write(repeatChar(160, ' '));
    program.check();
    console.positionCursor(9, 1);
    writeIn(console, yellow, "Are you ");
    writeIn(console, lightRed, "(E)xtracting");
    writeIn(console, yellow, " or ");
    writeIn(console, lightMagenta, "(I)nserting");
    writeIn(console, yellow, "? ");
    writeIn(console, blinkingYellow, "_");
    console.setColours(yellow, black);
    program.check();
    keyLoop(program, [](const Text& key) { return key == "E" || key == "I" || key == esc; });
    program.check();
    const Text answer = upperCase(state.key);
    if (answer == esc) return ProgramStep::farewell;
    if (answer == "E") {
        state.modeLabel = "Extracting ";
        state.toolSwitch = " -e ";
        state.dirPrompt = "Image destination directory (EX: C:\\DOOM\\DOOMPIC)";
    } else {
        state.modeLabel = "Inserting ";
        state.toolSwitch = " -s ";
        state.dirPrompt = "Image source directory (EX: C:\\DOOM\\DOOMPIC)";
    }
    return ProgramStep::directoryQuestion;
}

NextStep directoryQuestion(Program& program) {
    Console& console = program.console();
    BatchState& state = program.state;
    program.check();
    console.setColours(yellow, black);
    console.positionCursor(9, 1);
    console.writeLine(repeatChar(240, ' '));
    program.check();
    state.imageDir.clear();
    program.check();
    console.positionCursor(9, 1);
    console.write(state.dirPrompt);
    state.imageDir = inputItem(console, program.lineKeys, "",
                               {.addQuestionMark = true, .keepCursorOnLine = true});
    program.check();
    if (state.imageDir.empty()) console.writeLine("(CURRENT DIRECTORY)");
    program.check();
    if (upperCase(state.imageDir) == "X") return ProgramStep::modeQuestion;
    program.check();
    // Appended whatever the answer ends with: a typed trailing backslash gets a second one.
    if (!state.imageDir.empty()) state.imageDir = join(state.imageDir, "\\");
    return ProgramStep::listQuestion;
}

NextStep listQuestion(Program& program) {
    Console& console = program.console();
    BatchState& state = program.state;
    program.check();
    state.listName.clear();
    console.positionCursor(11, 1);
    program.check();
    state.listName =
        inputItem(console, program.lineKeys, "Location and name of .DIR file (EX: C:\\DOOM\\WAD)? ",
                  {.addQuestionMark = false, .keepCursorOnLine = false});
    program.check();
    if (state.listName.empty()) state.listName = "WAD";
    program.check();
    if (upperCase(state.listName) == "X") return ProgramStep::directoryQuestion;
    program.check();
    state.listName = join(state.listName, ".DIR");
    console.positionCursor(11, 51);
    console.write(state.listName);
    // Three blanks wipe out what is left of a typed name up to three characters longer.
    console.writeLine("   ");
    program.check();
    state.key.clear();
    return ProgramStep::formatQuestion;
}

NextStep formatQuestion(Program& program) {
    Console& console = program.console();
    BatchState& state = program.state;
    program.check();
    console.positionCursor(13, 1);
    writeIn(console, lightRed, "(P)PM");
    writeIn(console, yellow, " or ");
    writeIn(console, lightMagenta, "(G)IF");
    writeIn(console, yellow, " file format? ");
    writeIn(console, blinkingYellow, "_");
    console.setColours(yellow, black);
    program.check();
    keyLoop(program,
            [](const Text& key) { return key == "P" || key == "G" || key == esc || key == enter; });
    program.check();
    const Text answer = upperCase(state.key);
    if (answer == esc) {
        console.positionCursor(11, 1);
        console.writeLine(repeatChar(240, ' '));
        return ProgramStep::listQuestion;
    }
    program.check();
    state.imageFormat = answer == "P" ? "PPM" : "GIF";
    program.check();
    console.positionCursor(13, 29);
    console.writeLine(state.imageFormat);
    console.endLine();
    program.check();
    if (state.modeLabel == "Inserting ") return ProgramStep::runSetup;
    return ProgramStep::backgroundQuestion;
}

NextStep backgroundQuestion(Program& program) {
    Console& console = program.console();
    BatchState& state = program.state;
    program.check();
    state.key.clear();
    console.positionCursor(15, 1);
    console.write("Do you want a black backround (Y/N)? ");
    program.check();
    keyLoop(program, [](const Text& key) { return !key.empty(); });
    program.check();
    const bool blackBackground = upperCase(state.key) == "Y";
    state.backgroundFlag = blackBackground ? "-b" : "";
    console.positionCursor(15, 38);
    console.writeLine(blackBackground ? "Y" : "N");
    program.check();
    return ProgramStep::runSetup;
}

NextStep farewell(Program& program) {
    // No statement check here: a break during the farewell pause is never acted on.
    Console& console = program.console();
    console.setColours(brightWhite, black);
    console.endLine();
    console.endLine();
    console.writeLine("Goodbye!");
    busyPause(program, 70000, farewellPause);
    return std::nullopt;
}

}  // namespace picbatch
