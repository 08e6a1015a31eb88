#pragma once
// Everything a descriptor gives until its end (or an error), for pipes a test reads after
// the writer has gone.

#include <unistd.h>

#include <string>

namespace doomtools::picbatch::test {

inline std::string readToEnd(int fd) {
    std::string text;
    char buffer[256];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

}  // namespace doomtools::picbatch::test
