#include "exec/interpreter_call.hpp"

#include <cstring>

namespace picbatch {
namespace {

constexpr std::string_view comspecPrefix = "COMSPEC=";
constexpr const char* defaultShell = "/bin/sh";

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

std::string quotedForShell(std::string_view word) {
    // Inside single quotes nothing is special but the closing quote, so a quote in the word
    // closes the quoting, stands escaped on its own and opens it again.
    std::string out = "'";
    for (char c : word) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    out += '\'';
    return out;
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
    std::string line = "exec";
    for (const std::string& word : wordsOf(text)) {
        line += ' ';
        line += quotedForShell(word);
    }
    return {defaultShell, {defaultShell, "-c", line}};
}

}  // namespace picbatch
