#pragma once
// The list a batch (--each) works through: a .DIR file as picbatch reads it, or standard
// input read the same way.

#include <string>
#include <vector>

namespace doomtools::dmgraph {

// Far above a list of every lump a WAD can name; below what could exhaust memory.
inline constexpr std::size_t maxListBytes = std::size_t{64} << 20;

// The list as messages name it: as given, or "standard input" for "-".
std::string listNameShown(const std::string& name);

// The entries of the list `name` names (found as picture paths are), or of the descriptor
// `standardInput` for "-", in their order: read by picbatch's entry reader, so that CR LF or
// CR ends an entry, a comma separates two, double quotes keep a comma and the blanks at either
// end, and the data end at the first Ctrl-Z, a pipe's as a file's. FileFailure about the list
// when it cannot be read, is larger than maxListBytes or holds an entry too long to read.
std::vector<std::string> readListEntries(const std::string& name, int standardInput = 0);

}  // namespace doomtools::dmgraph
