// Start-up to the first full screen, timed from here rather than from a script whose own work
// would blur the difference: from the fork that execs the program on a pseudo-terminal of
// 80 x 25 to the moment the first question has been written there. Side by side, in turn, the
// same for a C program that writes the question's words and ends (`first_question`).
//
// Usage: first_screen_bench [rounds] PICBATCH [PICBATCH...]
// Each round starts the floor and then each program once; it prints for each program the
// median of its rounds' ratios to the floor, and the medians of the times themselves.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view question = "(I)nserting";

[[noreturn]] void die(const char* what) {
    std::perror(what);
    std::exit(1);
}

// Reads the terminal until the question is there; false when the program ended first.
bool readUntilQuestion(int master) {
    std::string seen;
    char buffer[65536];
    for (;;) {
        pollfd ready{master, POLLIN, 0};
        if (poll(&ready, 1, 10000) <= 0) return false;
        const ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) return false;
        seen.append(buffer, static_cast<std::size_t>(got));
        if (seen.find(question) != std::string::npos) return true;
        // Only the tail that could still hold the start of the words is kept.
        if (seen.size() > question.size()) seen.erase(0, seen.size() - question.size());
    }
}

void readToEnd(int master) {
    char buffer[65536];
    for (;;) {
        pollfd ready{master, POLLIN, 0};
        if (poll(&ready, 1, 10000) <= 0) return;
        if (read(master, buffer, sizeof buffer) <= 0) return;  // EIO: the program is gone
    }
}

// One start, in seconds to the question. Then the program is killed: how it ends is no part of
// the figure, and picbatch's goodbye takes a pause.
double timeToQuestion(const char* program) {
    winsize size{25, 80, 0, 0};
    int master = -1;
    const Clock::time_point start = Clock::now();
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid < 0) die("forkpty");
    if (pid == 0) {
        char* const argv[] = {const_cast<char*>(program), nullptr};
        execv(program, argv);
        _exit(127);
    }
    if (!readUntilQuestion(master)) {
        std::fprintf(stderr, "%s ended or hung before its first question\n", program);
        std::exit(1);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    kill(pid, SIGKILL);
    readToEnd(master);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    close(master);
    return seconds;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s rounds PICBATCH [PICBATCH...]\n", argv[0]);
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const std::vector<const char*> programs(argv + 2, argv + argc);
    // Beside this program, wherever it is built.
    std::string floorProgram = argv[0];
    floorProgram = floorProgram.substr(0, floorProgram.rfind('/') + 1) + "first_question";
    setenv("TERM", "xterm-256color", 1);

    std::vector<double> floorTimes;
    std::vector<std::vector<double>> times(programs.size()), ratios(programs.size());
    for (int round = 0; round < rounds; ++round) {
        const double floorTime = timeToQuestion(floorProgram.c_str());
        floorTimes.push_back(floorTime);
        for (std::size_t i = 0; i < programs.size(); ++i) {
            const double t = timeToQuestion(programs[i]);
            times[i].push_back(t);
            ratios[i].push_back(t / floorTime);
        }
    }
    std::printf("rounds:            %d, the floor and then each program in turn\n", rounds);
    std::printf("first_question:    median %.3f ms\n", median(floorTimes) * 1000);
    for (std::size_t i = 0; i < programs.size(); ++i) {
        std::printf("%s: median %.3f ms, median ratio of rounds %.2f\n", programs[i],
                    median(times[i]) * 1000, median(ratios[i]));
    }
}
