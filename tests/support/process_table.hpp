#pragma once
// Every process of the machine as /proc shows it: which sessions they are in and what their
// descriptors refer to, for tests that check that nothing a program started, and nothing it
// opened, outlives it.

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace doomtools::picbatch::test {

struct ProcessEntry {
    pid_t pid = 0;
    char state = 0;  // as ps shows it: R, S, T, Z, ...
    pid_t group = 0;
    pid_t session = 0;
};

inline std::vector<ProcessEntry> allProcesses() {
    std::vector<ProcessEntry> processes;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;  // it has just gone
        // "pid (name) state ppid pgrp session ...": the name may hold anything.
        const std::size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        ProcessEntry process;
        process.pid = static_cast<pid_t>(std::atol(name.c_str()));
        char state = 0;
        long parent = 0, group = 0, session = 0;
        if (std::sscanf(line.c_str() + close + 1, " %c %ld %ld %ld", &state, &parent, &group,
                        &session) != 4) {
            continue;
        }
        process.state = state;
        process.group = static_cast<pid_t>(group);
        process.session = static_cast<pid_t>(session);
        processes.push_back(process);
    }
    return processes;
}

// The processes of the session that have not ended; a zombie nobody reaped yet has ended.
inline std::vector<pid_t> runningInSession(pid_t session) {
    std::vector<pid_t> running;
    for (const ProcessEntry& process : allProcesses()) {
        if (process.session == session && process.state != 'Z') running.push_back(process.pid);
    }
    return running;
}

// What each open descriptor of the process refers to ("/dev/pts/3", "pipe:[123]", a path).
inline std::vector<std::string> descriptorTargets(pid_t pid) {
    std::vector<std::string> targets;
    std::error_code ignored;
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& entry : std::filesystem::directory_iterator(fds, ignored)) {
        std::error_code gone;
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), gone);
        if (!gone) targets.push_back(target.string());
    }
    return targets;
}

struct HeldDescriptor {
    pid_t pid = 0;
    std::string target;
};

// Every descriptor of every process whose target the predicate picks.
template <typename Predicate>
std::vector<HeldDescriptor> descriptorsHeld(Predicate picks) {
    std::vector<HeldDescriptor> held;
    for (const ProcessEntry& process : allProcesses()) {
        for (std::string& target : descriptorTargets(process.pid)) {
            if (picks(target)) held.push_back({process.pid, std::move(target)});
        }
    }
    return held;
}

inline std::size_t ownDescriptorCount() {
    return descriptorTargets(getpid()).size();
}

// Whether a program's memory tells of the program: under the sanitizers the allocator holds
// freed memory back for a while and maps shadow memory beside what is used, so a bound or a
// growth measured there is the sanitizer's. The tests still run; only those checks wait for
// an ordinary build.
#ifdef PICBATCH_SANITIZED
inline constexpr bool memoryIsTheProgramsOwn = false;
#else
inline constexpr bool memoryIsTheProgramsOwn = true;
#endif

// Resident memory in kB as /proc/<pid>/status has it: "VmRSS" now, "VmHWM" at its peak.
inline long memoryKilobytes(pid_t pid, const std::string& field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(field + ":")) return std::atol(line.c_str() + field.size() + 1);
    }
    return -1;
}

}  // namespace doomtools::picbatch::test
