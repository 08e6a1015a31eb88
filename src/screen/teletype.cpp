#include "screen/teletype.hpp"

namespace doomtools::picbatch {

void writeTeletype(Console& console, std::string_view text) {
    // Standard output does not pass through the console's printer echo.
    const bool echo = console.printerEcho();
    console.setPrinterEcho(false);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        if (end > start) console.writeRaw(text.substr(start, end - start));
        if (end < text.size()) {
            // Carriage returns only pair with the line feed that follows them.
            if (text[end] == '\n') console.endLine();
            ++end;
        }
        start = end;
    }
    console.setPrinterEcho(echo);
}

}  // namespace doomtools::picbatch
