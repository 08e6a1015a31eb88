#pragma once
// A command line as the host receives it: each blank-separated word is given the host's
// spelling on its own (see base/host_text.hpp), so that a word written in UTF-8 stays intact
// beside a word typed in the PC character set. Spaces and tabs stay where they are, so the
// words split afterwards are the words the user typed.

#include <string>
#include <string_view>

namespace doomtools::picbatch {

std::string hostCommandFromDos(std::string_view command);

}  // namespace doomtools::picbatch
