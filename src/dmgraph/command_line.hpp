#pragma once
// The tool's command line, as the batch front end builds it: NAME -e PATH [-b] or NAME -s PATH,
// or one of --help, --version and --compact alone.

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace dmgraph {

enum class PictureFormat { ppm, gif };

enum class Action { help, version, compact, extract, insert };

struct Command {
    Action action = Action::help;
    std::string lumpName;     // as given; looked up ignoring case
    std::string picturePath;  // as given, DOS or host style
    PictureFormat format = PictureFormat::ppm;
    bool blackBackground = false;  // -b: transparent pixels written black
    bool operator==(const Command&) const = default;
};

// A command line the tool does not understand; the message says what is wrong with it.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The arguments after the program's name. Raises UsageError.
Command parseCommandLine(std::span<const std::string> arguments);

// The format named by the extension of the path's last part, in any case.
std::optional<PictureFormat> formatOfPath(std::string_view path);

}  // namespace dmgraph
