#include "exec/host_command.hpp"

#include <cstddef>

#include "base/host_text.hpp"

namespace doomtools::picbatch {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::string hostCommandFromDos(std::string_view command) {
    std::string out;
    out.reserve(command.size());
    std::size_t at = 0;
    while (at < command.size()) {
        std::size_t start = at;
        while (at < command.size() && isBlank(command[at])) ++at;
        out += command.substr(start, at - start);
        start = at;
        while (at < command.size() && !isBlank(command[at])) ++at;
        out += hostTextFromDos(command.substr(start, at - start));
    }
    return out;
}

}  // namespace doomtools::picbatch
