/*
 * Takes a typed DOS name apart and checks it without touching the disk. splitDosName cuts it into
 * views, checkDosName refuses what DOS would not accept, and applyDots resolves the dots and
 * builds the spellings that a directory search compares. The parts are views into the typed name,
 * so that text must outlive the DosName, and the same text must be passed along with it. shapePart
 * and shapeDiskName differ in one case only, a single dot after more than 8 characters, which is
 * refused when typed but cut when it stands on the disk.
 */
#include "dosfs/dos_name.hpp"

#include <algorithm>
#include <array>

#include "base/host_text.hpp"
#include "base/run_error.hpp"
#include "dosfs/name_case.hpp"

namespace doomtools {
namespace {

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

bool isForbiddenNameByte(char c) {
    constexpr std::string_view forbidden = "\"+,:;<=>[]|*?";
    // The cast matters where char is signed: a PC character from 128 up would be negative there
    // and pass for a control character. Separators are not in the set because they have already
    // cut the parts.
    return static_cast<unsigned char>(c) < 32 || forbidden.find(c) != std::string_view::npos;
}

// "." and ".." are the only parts that may begin with a dot.
bool hasBadDots(std::string_view part) {
    if (part == "." || part == "..") return false;
    if (part.starts_with('.')) return true;
    return std::count(part.begin(), part.end(), '.') > 1;
}

[[noreturn]] void refuseName(std::string_view name, const std::string& why) {
    raiseError(badFileName, {hostTextFromDos(name), hostTextFromDos(why)});
}

// A reason about one directory of a longer name names it; the list's own part is the name.
std::string inPart(std::string_view part, bool last, const std::string& why) {
    return last ? why : Text(part) + ": " + why;
}

std::string shownByte(char c) {
    if (static_cast<unsigned char>(c) < 32) return "a control character";
    return Text(1, c);
}

// A part such as CACODEMON.DIR: what to type instead is its 8.3 form. The list's extension
// is the one the list question appends, so only the base of the last part is typed.
std::string longBaseAdvice(std::string_view part, bool last) {
    // Relies on the part having its one dot beyond the eighth character, which is what the earlier
    // checks leave. CACODEMON.DIR as a directory gives CACODEMO.DIR, as the last part CACODEMO.
    const auto dot = part.find('.');
    Text typed(part.substr(0, 8));
    if (!last) typed += Text(part.substr(dot, 4));
    return "more than 8 characters before the dot; type " + typed;
}

}  // namespace

std::optional<ListDevice> listDeviceOf(std::string_view name) {
    if (name.size() < 5 || name[4] != ':') return std::nullopt;
    struct Word {
        std::string_view word;
        ListDevice device;
    };
    constexpr std::array<Word, 9> words{{
        {"KYBD", ListDevice::keyboard},
        {"SCRN", ListDevice::outputOnly},
        {"CONS", ListDevice::outputOnly},
        {"LPT1", ListDevice::outputOnly},
        {"LPT2", ListDevice::outputOnly},
        {"LPT3", ListDevice::outputOnly},
        {"COM1", ListDevice::serialPort},
        {"COM2", ListDevice::serialPort},
        {"PIPE", ListDevice::pipe},
    }};
    Text word = upperCase(name.substr(0, 4));
    for (const Word& entry : words) {
        if (entry.word == word) return entry.device;
    }
    return std::nullopt;
}

DosName splitDosName(std::string_view name) {
    DosName split{'C', false, {}};
    if (name.size() >= 2 && name[1] == ':') {
        split.drive = upperCase(name.substr(0, 1))[0];
        name.remove_prefix(2);
    }
    if (!name.empty() && isSeparator(name.front())) {
        split.fromRoot = true;
        name.remove_prefix(1);
    }
    for (;;) {
        auto end = std::find_if(name.begin(), name.end(), isSeparator);
        auto length = static_cast<std::size_t>(end - name.begin());
        split.parts.push_back(name.substr(0, length));
        if (end == name.end()) break;
        name.remove_prefix(length + 1);
    }
    return split;
}

std::optional<Text> shapePart(std::string_view upperPart) {
    auto dot = upperPart.find('.');
    if (dot == std::string_view::npos) {
        if (upperPart.size() <= 8) return Text(upperPart);
        // CACODEMONS becomes CACODEMO.NS: characters 9 to 11 turn into the extension and the rest
        // is dropped.
        return Text(upperPart.substr(0, 8)) + "." + Text(upperPart.substr(8, 3));
    }
    // The dot's index is the length of the base, so 8 is still allowed: CACODEMO.DIRS passes and
    // is cut to CACODEMO.DIR.
    if (dot > 8 || upperPart.find('.', dot + 1) != std::string_view::npos) return std::nullopt;
    return Text(upperPart.substr(0, dot + 1)) + Text(upperPart.substr(dot + 1, 3));
}

std::optional<Text> shapeDiskName(std::string_view upperName) {
    const auto dot = upperName.find('.');
    if (dot == std::string_view::npos || dot <= 8) return shapePart(upperName);
    if (upperName.find('.', dot + 1) != std::string_view::npos) return std::nullopt;
    return Text(upperName.substr(0, 8)) + "." + Text(upperName.substr(dot + 1, 3));
}

CheckedName checkDosName(std::string_view name, const DosName& split, std::size_t startDepth) {
    // The length counts what the user sees: the typed name, with a drive or directory only
    // where they were typed, never the host's idea of the current directory.
    if (name.size() > maxListNameLength) refuseName(name, "longer than 129 characters");

    for (std::size_t i = 0; i < split.parts.size(); ++i) {
        const std::string_view part = split.parts[i];
        const bool last = i + 1 == split.parts.size();
        if (part.empty()) {
            refuseName(name, last ? "no file name after the drive or the last separator"
                                  : "two separators with no name between them");
        }
        // Must come before the shape check: with second dots refused here, a part that shapePart
        // rejects can only have too long a base, which is what longBaseAdvice explains.
        if (hasBadDots(part)) {
            refuseName(name, inPart(part, last,
                                    part.starts_with('.') ? "a name cannot begin with a dot"
                                                          : "a DOS name has one dot at most"));
        }
        auto forbidden = std::find_if(part.begin(), part.end(), isForbiddenNameByte);
        if (forbidden != part.end()) {
            refuseName(name, inPart(part, last, "a DOS name cannot hold " + shownByte(*forbidden)));
        }
        if (part != "." && part != ".." && !shapePart(upperCase(part))) {
            refuseName(name, inPart(part, last, longBaseAdvice(part, last)));
        }
    }
    std::optional<CheckedName> checked = applyDots(name, split, startDepth);
    if (!checked) refuseName(name, "leads above the root of drive C:");
    return std::move(*checked);
}

std::optional<CheckedName> applyDots(std::string_view name, const DosName& split,
                                     std::size_t startDepth) {
    CheckedName checked;
    for (std::string_view part : split.parts) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // A ".." first takes back the part before it, and only with none left does it climb.
            // With startDepth 1, A\..\B leaves B with climb 0, ..\B leaves B with climb 1, and
            // ..\..\B is refused.
            if (!checked.parts.empty()) {
                checked.parts.pop_back();
            } else if (checked.climb < startDepth) {
                ++checked.climb;
            } else {
                return std::nullopt;
            }
            continue;
        }
        // The offset is valid only because part points into name. In C:\PICS\A.GIF the part PICS
        // ends at 7, so the first 7 characters name the directory.
        auto end = static_cast<std::size_t>(part.data() + part.size() - name.data());
        // The checks above counted the typed characters; only now does the part become the
        // host's spelling, whose UTF-8 bytes may outnumber them.
        std::string host = hostTextFromDos(part);
        Text folded = caseFoldedName(host);
        // The empty text stands for no 8.3 form and makes matchRound skip its last round.
        Text shaped = shapePart(folded).value_or("");
        checked.parts.push_back(
            {Text(part), std::move(host), std::move(folded), std::move(shaped), end});
    }
    return checked;
}

}  // namespace doomtools
