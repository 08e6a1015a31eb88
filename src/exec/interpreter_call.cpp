#include "exec/interpreter_call.hpp"

#include <cstring>

namespace doomtools::picbatch {
namespace {

constexpr std::string_view comspecPrefix = "COMSPEC=";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string withoutNulBytes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\0') out += c;
    }
    return out;
}

}  // namespace

std::vector<std::string> wordsOf(std::string_view line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && isBlank(line[at])) ++at;
        std::size_t start = at;
        while (at < line.size() && !isBlank(line[at])) ++at;
        if (at > start) words.emplace_back(line.substr(start, at - start));
    }
    return words;
}

const char* comspecIn(const char* const* environment) {
    if (environment == nullptr) return nullptr;
    for (const char* const* entry = environment; *entry != nullptr; ++entry) {
        if (std::strncmp(*entry, comspecPrefix.data(), comspecPrefix.size()) == 0) {
            return *entry + comspecPrefix.size();
        }
    }
    return nullptr;
}

InterpreterCall interpreterCallFor(std::string_view command, const char* const* environment) {
    std::string text = withoutNulBytes(command);
    if (const char* comspec = comspecIn(environment)) {
        return {comspec, {comspec, "/C", text}};
    }
    std::vector<std::string> words = wordsOf(text);
    std::string program = words.empty() ? std::string() : words.front();
    return {.program = std::move(program), .arguments = std::move(words), .searchPath = true};
}

}  // namespace doomtools::picbatch
