#pragma once
// Whether a process is still there, as a user looking at ps would see it: a zombie no one has
// reaped yet has ended all the same.

#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace doomtools::picbatch::test {

// The state letter ps shows (R, S, T, Z, ...); 0 when the process is not there at all.
inline char processState(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return 0;
    // The state follows the command name, which is in parentheses and may hold anything.
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

inline bool isRunning(pid_t pid) {
    const char state = processState(pid);
    return state != 0 && state != 'Z';
}

// True once the process is stopped by a signal, false if it is not after `timeout`.
inline bool stoppedWithin(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (processState(pid) != 'T') {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// True once the process has gone, false if it is still there after `timeout`.
inline bool goneWithin(pid_t pid, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (isRunning(pid)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The number a tool wrote into a file, once it has written it; 0 if it never does.
inline pid_t pidWrittenTo(const std::string& path, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::ifstream in(path);
        long pid = 0;
        if (in >> pid && in.peek() == '\n') return static_cast<pid_t>(pid);
        if (std::chrono::steady_clock::now() >= deadline) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace doomtools::picbatch::test
