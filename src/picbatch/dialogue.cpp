#include "picbatch/dialogue.hpp"

#include "keys/line_editor.hpp"
#include "screen/pc_colours.hpp"

namespace doomtools::picbatch {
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
    program.statementCheck();
    console.selectTextMode();
    console.clearScreen();
    program.statementCheck();
    console.setColours(yellow, lightBlue);
    // A full 80-column row followed by a line end moves down one row only, so row 2 stays
    // empty only thanks to the second line end.
    console.writeLine(bannerLine(bannerTitle));
    console.endLine();
    program.statementCheck();
    console.setColours(brightWhite, black);
    console.writeLine(
        "This program acts like a bath file for multiple image extraction/insertion.");
    console.writeLine("DMGRAPH.EXE V1.0 by Harwoodsley does the actual extraction/insertion.");
    console.writeLine("A .DIR file tells the program which images to work with.");
    console.endLine();
    program.statementCheck();
    console.setColours(lightRed, black);
    console.writeLine(repeatChar(80, '-'));
    return ProgramStep::modeQuestion;
}

NextStep modeQuestion(Program& program) {
    Console& console = program.console();
    BatchState& state = program.state;
    program.statementCheck();
    state.key.clear();
    console.setColours(yellow, black);
    program.statementCheck();
    console.positionCursor(9, 1);
    console.write(repeatChar(160, ' '));
    program.statementCheck();
    console.positionCursor(9, 1);
    writeIn(console, yellow, "Are you ");
    writeIn(console, lightRed, "(E)xtracting");
    writeIn(console, yellow, " or ");
    writeIn(console, lightMagenta, "(I)nserting");
    writeIn(console, yellow, "? ");
    writeIn(console, blinking(yellow), "_");
    console.setColours(yellow, black);
    program.statementCheck();
    pollUntilAccepted(program,
                      [](const Text& key) { return key == "E" || key == "I" || key == esc; });
    program.statementCheck();
    const Text answer = upperCase(state.key);
    if (answer == esc) return ProgramStep::farewell;
    state.mode = answer == "E" ? BatchMode::extract : BatchMode::insert;
    return ProgramStep::directoryQuestion;
}

NextStep directoryQuestion(Program& program) {
    Console& console = program.console();
    BatchState& state = program.state;
    program.statementCheck();
    console.setColours(yellow, black);
    console.positionCursor(9, 1);
    console.writeLine(repeatChar(240, ' '));
    program.statementCheck();
    state.imageDir.clear();
    program.statementCheck();
    console.positionCursor(9, 1);
    console.write(modeWords(state.mode).directoryQuestion);
    state.imageDir = inputItem(console, program.lineKeys, "",
                               {.addQuestionMark = true, .keepCursorOnLine = true});
    program.statementCheck();
    if (state.imageDir.empty()) console.writeLine("(CURRENT DIRECTORY)");
    program.statementCheck();
    if (upperCase(state.imageDir) == "X") return ProgramStep::modeQuestion;
    program.statementCheck();
    // Appended whatever the answer ends with: a typed trailing backslash gets a second one.
    if (!state.imageDir.empty()) state.imageDir = join(state.imageDir, "\\");
    return ProgramStep::listQuestion;
}

NextStep listQuestion(Program& program) {
    Console& console = program.console();
    BatchState& state = program.state;
    program.statementCheck();
    state.listName.clear();
    console.positionCursor(11, 1);
    program.statementCheck();
    state.listName =
        inputItem(console, program.lineKeys, "Location and name of .DIR file (EX: C:\\DOOM\\WAD)? ",
                  {.addQuestionMark = false, .keepCursorOnLine = false});
    program.statementCheck();
    if (state.listName.empty()) state.listName = "WAD";
    program.statementCheck();
    if (upperCase(state.listName) == "X") return ProgramStep::directoryQuestion;
    program.statementCheck();
    state.listName = join(state.listName, ".DIR");
    console.positionCursor(11, 51);
    console.write(state.listName);
    // Three blanks wipe out what is left of a typed name up to three characters longer.
    console.writeLine("   ");
    program.statementCheck();
    state.key.clear();
    return ProgramStep::formatQuestion;
}

NextStep formatQuestion(Program& program) {
    Console& console = program.console();
    BatchState& state = program.state;
    const bool offersPng = program.options.offersPng;
    program.statementCheck();
    console.positionCursor(13, 1);
    writeIn(console, lightRed, "(P)PM");
    if (offersPng) {
        writeIn(console, yellow, ", ");
        writeIn(console, lightMagenta, "(G)IF");
        writeIn(console, yellow, " or ");
        writeIn(console, lightCyan, "P(N)G");
    } else {
        writeIn(console, yellow, " or ");
        writeIn(console, lightMagenta, "(G)IF");
    }
    writeIn(console, yellow, " file format? ");
    // Column 29, or 36 with PNG offered: the answer is written over the mark.
    const int answerColumn = console.column();
    writeIn(console, blinking(yellow), "_");
    console.setColours(yellow, black);
    program.statementCheck();
    pollUntilAccepted(program, [offersPng](const Text& key) {
        return key == "P" || key == "G" || key == esc || key == enter || (offersPng && key == "N");
    });
    program.statementCheck();
    const Text answer = upperCase(state.key);
    if (answer == esc) {
        console.positionCursor(11, 1);
        console.writeLine(repeatChar(240, ' '));
        return ProgramStep::listQuestion;
    }
    program.statementCheck();
    state.imageFormat = answer == "P" ? "PPM" : answer == "N" ? "PNG" : "GIF";
    program.statementCheck();
    console.positionCursor(13, answerColumn);
    console.writeLine(state.imageFormat);
    console.endLine();
    program.statementCheck();
    if (state.mode == BatchMode::insert) return ProgramStep::runSetup;
    return ProgramStep::backgroundQuestion;
}

NextStep backgroundQuestion(Program& program) {
    Console& console = program.console();
    BatchState& state = program.state;
    program.statementCheck();
    state.key.clear();
    console.positionCursor(15, 1);
    console.write("Do you want a black backround (Y/N)? ");
    program.statementCheck();
    pollUntilAccepted(program, [](const Text& key) { return !key.empty(); });
    program.statementCheck();
    const bool blackBackground = upperCase(state.key) == "Y";
    state.backgroundFlag = blackBackground ? "-b" : "";
    console.positionCursor(15, 38);
    console.writeLine(blackBackground ? "Y" : "N");
    program.statementCheck();
    return ProgramStep::runSetup;
}

NextStep farewell(Program& program) {
    // No statement check here: a break during the farewell pause is never acted on.
    Console& console = program.console();
    console.setColours(brightWhite, black);
    console.endLine();
    console.endLine();
    console.writeLine("Goodbye!");
    program.sleepFor(farewellPause);
    return std::nullopt;
}

}  // namespace doomtools::picbatch
