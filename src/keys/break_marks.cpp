#include "keys/break_marks.hpp"

namespace doomtools::picbatch {
namespace {

constexpr char markByte = '\xff';
constexpr char ctrlC = '\x03';

}  // namespace

std::string BreakMarkRemover::remove(std::string_view marked) {
    std::string bytes = held_ + std::string(marked);
    held_.clear();
    std::string typed;
    typed.reserve(bytes.size());
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes[at] != markByte) {
            typed += bytes[at++];
            continue;
        }
        const std::size_t left = bytes.size() - at;
        if (left == 1 || (left == 2 && bytes[at + 1] == '\0')) {
            held_ = bytes.substr(at);
            break;
        }
        if (bytes[at + 1] == markByte) {
            typed += markByte;
            at += 2;
        } else if (bytes[at + 1] != '\0') {
            typed += markByte;  // unmarked, as the key decoder takes it
            at += 1;
        } else {
            if (bytes[at + 2] == '\0') typed += ctrlC;
            at += 3;
        }
    }
    return typed;
}

std::string BreakMarkRemover::takeHeld() {
    std::string held;
    held.swap(held_);
    return held;
}

std::string markLikeTheTerminal(std::string_view typed) {
    std::string marked;
    marked.reserve(typed.size());
    for (char byte : typed) {
        marked += byte;
        if (byte == markByte) marked += markByte;
    }
    return marked;
}

}  // namespace doomtools::picbatch
