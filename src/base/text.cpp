#include "base/text.hpp"

#include "base/run_error.hpp"

namespace doomtools {

Text upperCase(std::string_view text) {
    Text result(text);
    for (char& c : result) c = upperCaseChar(c);
    return result;
}

Text charFromCode(int code, std::source_location where) {
    if (code < 0 || code > 255) raiseError(illegalFunctionCall, where);
    return Text(1, static_cast<char>(code));
}

Text repeatChar(int count, int code, std::source_location where) {
    if (count < 0 || code < 0 || code > 255) raiseError(illegalFunctionCall, where);
    if (static_cast<std::size_t>(count) > maxTextLength) raiseError(illegalFunctionCall, where);
    return Text(static_cast<std::size_t>(count), static_cast<char>(code));
}

Text join(std::string_view first, std::string_view second, std::source_location where) {
    if (first.size() + second.size() > maxTextLength) raiseError(illegalFunctionCall, where);
    Text result;
    result.reserve(first.size() + second.size());
    result.append(first).append(second);
    return result;
}

}  // namespace doomtools
