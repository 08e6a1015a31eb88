#pragma once
// What --help and --version print.

#include <string_view>

namespace doomtools::dmgraph {

std::string_view helpText();
std::string_view versionText();

}  // namespace doomtools::dmgraph
