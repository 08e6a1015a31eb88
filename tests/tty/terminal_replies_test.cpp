// What the terminal answered about itself is given back on every ending: the cursor style it
// reported and the cursor colour the program changed, the crash restore included.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "screen/frame_writer.hpp"
#include "tty/terminal.hpp"

namespace doomtools::picbatch {
namespace {

// The answers of a terminal whose cursor is too dark for the black screen and whose style the
// program could not read: rxvt, which gets its colour back by value.
const TerminalReplies darkCursor{std::nullopt, ReportedColour{0, 0, 0}, true};
// The same terminal's answers once it has said its style too.
const TerminalReplies darkUnderline{4, ReportedColour{0, 0, 0}, true};

struct Ending {
    const char* name;
    std::function<void(Terminal&)> end;
};

const Ending endings[] = {
    {"leave", [](Terminal& terminal) { terminal.leave(); }},
    {"exit", [](Terminal&) { std::exit(0); }},
    {"terminate", [](Terminal&) { std::terminate(); }},
    {"crash", [](Terminal&) { raise(SIGSEGV); }},
    {"SIGTERM", [](Terminal& terminal) { terminal.exitBySignal(SIGTERM); }},
};

// Everything the child writes until it has gone.
std::string readAll(int master) {
    std::string received;
    char buffer[4096];
    pollfd ready{master, POLLIN, 0};
    while (poll(&ready, 1, 5000) > 0) {
        const ssize_t bytes = read(master, buffer, sizeof buffer);
        if (bytes <= 0) break;
        received.append(buffer, static_cast<std::size_t>(bytes));
    }
    return received;
}

TEST(TerminalRepliesTest, EveryEndingGivesBackWhatTheAnswersCalledFor) {
    for (const Ending& ending : endings) {
        for (const TerminalReplies* last : {&darkCursor, &darkUnderline}) {
            SCOPED_TRACE(std::string(ending.name) + (last == &darkUnderline ? ", style told" : ""));
            int master = -1;
            int slave = -1;
            winsize size{25, 80, 0, 0};
            ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
            std::fflush(nullptr);
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                const rlimit noCore{0, 0};
                setrlimit(RLIMIT_CORE, &noCore);
                dup2(open("/dev/null", O_WRONLY), STDERR_FILENO);
                close(master);
                Terminal terminal(slave, slave, TerminalKind::rxvt);
                terminal.enter();
                terminal.adoptReplies(darkCursor);
                terminal.adoptReplies(*last);  // a later answer: the colour is set once
                ending.end(terminal);
                _exit(0);
            }
            close(slave);
            const std::string shown = readAll(master);
            int status = 0;
            EXPECT_EQ(waitpid(child, &status, 0), child);
            close(master);
            EXPECT_EQ(shown, std::string(FrameWriter::enterBytes()) +
                                 FrameWriter::adoptBytes(darkCursor) +
                                 FrameWriter::leaveBytes(TerminalKind::rxvt, *last));
        }
    }
}

}  // namespace
}  // namespace doomtools::picbatch
