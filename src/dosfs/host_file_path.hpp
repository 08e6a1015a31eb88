#pragma once
// Where a file named on a command line lies on the host's disk: a picture file to read or
// write, or a WAD.
//
// The name is read as a list name is (see host_path.hpp): C: is the root, no other drive
// exists, backslash and slash both separate, a name without a leading separator starts in the
// current directory, "." and ".." are applied before the disk is asked, and each directory on
// the way is found in the same three rounds. None of the list's name checks apply: a part may
// be long and hold any byte but a separator ("[", "]", blanks, several dots), and doubled
// separators count as one. The last part is found in the first two rounds only, exactly or
// ignoring the case of A-Z, so that a file about to be replaced is the one named and never one
// that merely shares its 8.3 cut; when none exists the name stays as given, for a new file.

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/text.hpp"

namespace doomtools {

// The name leads nowhere: the message says why, naming a missing directory as it was typed.
struct PathError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The host path for the name: absolute for a name from the root, else relative to the current
// directory. Every directory on the way exists; the last part need not. Raises PathError.
std::string hostPathFor(std::string_view name, const std::string& root = "/");

// Many files of one directory, each found as hostPathFor finds it, with the directory walked to
// and listed once: a batch of thousands of names then costs no directory scan apiece, which
// grows with every file the batch adds.
class DirectoryFiles {
  public:
    // `directory` as the directories of a name hostPathFor takes ("pics", "C:\DOOM\PICS").
    // Raises PathError.
    explicit DirectoryFiles(std::string_view directory, const std::string& root = "/");
    // hostPathFor(directory\fileName), the directory read as it was when this was made, with
    // each file named here since taken as made: a later name that differs from one only in
    // case is that file, as it would be once the first is written. A name with a separator,
    // or one that reads as a drive, is looked up by hostPathFor itself.
    std::string hostPathOf(std::string_view fileName);

  private:
    std::string directory_;  // as typed, for what hostPathFor itself looks up
    std::string root_;
    std::string path_;                    // the directory's host path, ending in a separator
    std::set<std::string> names_;         // as the disk spells them
    std::map<Text, std::string> folded_;  // the byte-wise smallest name of each folded spelling
};

}  // namespace doomtools
