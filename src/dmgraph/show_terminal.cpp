/*
 * Gathers the facts about locale, colours and width from the process and its environment.
 * processTerminalFacts collects them into one value, while terminalColumns and isUtf8 work on what
 * they are passed.
 */
#include "dmgraph/show_terminal.hpp"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "base/text.hpp"
#include "base/unique_fd.hpp"

namespace doomtools::dmgraph {
namespace {

constexpr int fallbackColumns = 80;

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The character set of the environment's locale, read through a locale object of its own so
// that the process keeps the "C" locale every other job of the tool runs in.
std::string environmentCodeset() {
    // Only the character type category is loaded, as that is the one that determines the character
    // set.
    locale_t environment = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    // This is the C library's name for plain ASCII. isUtf8 refuses it, so an unusable locale
    // counts as one without the block glyphs.
    if (environment == static_cast<locale_t>(nullptr)) return "ANSI_X3.4-1968";
    // Copied before the locale is freed, since the returned text may belong to it.
    std::string codeset = ::nl_langinfo_l(CODESET, environment);
    ::freelocale(environment);
    return codeset;
}

}  // namespace

int terminalColumns(std::initializer_list<int> descriptors, const char* columnsVariable) {
    for (int descriptor : descriptors) {
        struct winsize size {};
        if (descriptor >= 0 && ::ioctl(descriptor, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
            return size.ws_col;
    }
    if (columnsVariable != nullptr) {
        std::string_view text(columnsVariable);
        int columns = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), columns);
        // The number must fill the whole value: "120" is taken, while "80x", "0" and an empty
        // value fall through to the default.
        if (error == std::errc() && end == text.data() + text.size() && columns > 0) return columns;
    }
    return fallbackColumns;
}

TerminalFacts processTerminalFacts() {
    TerminalFacts facts;
    facts.codeset = environmentCodeset();
    facts.colorTerm = variable("COLORTERM");
    facts.term = variable("TERM");
    // The controlling terminal still gives a width when both output streams are redirected. If it
    // cannot be opened, the descriptor is passed over like any other without a size.
    UniqueFd tty(::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC));
    facts.columns =
        terminalColumns({STDOUT_FILENO, STDERR_FILENO, tty.get()}, std::getenv("COLUMNS"));
    return facts;
}

bool isUtf8(const std::string& codeset) {
    // Compared in upper case, so that "utf8" and "utf-8" match as well.
    Text upper = upperCase(codeset);
    return upper == "UTF-8" || upper == "UTF8";
}

}  // namespace doomtools::dmgraph
