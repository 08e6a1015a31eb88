#include "tty/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include "base/signal_dispositions.hpp"
#include "screen/frame_writer.hpp"

namespace doomtools::picbatch {

void PrintTo(const ArrivedSignals& s, std::ostream* out) {
    *out << "{resized " << s.resized << ", interrupted " << s.interrupted << ", suspend "
         << s.suspendRequested << ", continued " << s.continued << ", terminate "
         << s.terminateSignal << "}";
}

namespace {

using namespace std::chrono_literals;

termios modesOf(int fd) {
    termios modes{};
    EXPECT_EQ(tcgetattr(fd, &modes), 0);
    return modes;
}

bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

// An 80 x 25 pseudo-terminal. Its start modes differ from the usual ones, so that modes
// rebuilt from defaults instead of restored would show.
class PtyTest : public ::testing::Test {
  protected:
    PtyTest() {
        winsize size{25, 80, 0, 0};
        EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
        termios modes = modesOf(slave);
        modes.c_cc[VERASE] = 0x08;
        modes.c_lflag &= ~tcflag_t(ECHOE);
        modes.c_iflag |= IXANY | IGNBRK | INPCK | ISTRIP;
        EXPECT_EQ(tcsetattr(slave, TCSANOW, &modes), 0);
        before = modesOf(slave);
    }
    ~PtyTest() override {
        close(master);
        close(slave);
    }

    // What the program side wrote, up to and including the text; everything read so far if
    // the text does not come within five seconds.
    std::string readUntil(std::string_view text) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        std::size_t found;
        while ((found = received.find(text)) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{master, POLLIN, 0};
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) {
                return std::exchange(received, "");
            }
            char buffer[4096];
            const ssize_t bytes = read(master, buffer, sizeof buffer);
            if (bytes <= 0) return std::exchange(received, "");
            received.append(buffer, static_cast<std::size_t>(bytes));
        }
        std::string upTo = received.substr(0, found + text.size());
        received.erase(0, upTo.size());
        return upTo;
    }

    static bool endsWith(std::string_view text, std::string_view end) {
        return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
    }

    int master = -1;
    int slave = -1;
    termios before{};
    std::string received;
};

// A forked program run; killed if a failed check leaves it behind.
struct Child {
    pid_t pid;
    int waitFor(int options = 0) {
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, options), pid);
        if (!WIFSTOPPED(status)) pid = 0;
        return status;
    }
    ~Child() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

TEST(TerminalCheckTest, NamesWhatMakesTheTerminalUnusable) {
    struct Case {
        const char* name;
        bool inputIsPipe;
        bool outputIsPipe;
        unsigned short rows;
        unsigned short columns;
        const char* reason;  // a part of the text, or none when the terminal will do
    };
    const Case cases[] = {
        {"input from a pipe", true, false, 25, 80, "standard input is not a terminal"},
        {"output to a pipe", false, true, 25, 80, "standard output is not a terminal"},
        {"too narrow", false, false, 25, 79, "79 x 25"},
        {"too short", false, false, 23, 80, "80 x 23"},
        {"24 rows", false, false, 24, 80, nullptr},
        {"bigger", false, false, 50, 132, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int master, slave, pipeFds[2];
        winsize size{c.rows, c.columns, 0, 0};
        ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
        ASSERT_EQ(pipe(pipeFds), 0);
        const auto reason = Terminal::unusableReason(c.inputIsPipe ? pipeFds[0] : slave,
                                                     c.outputIsPipe ? pipeFds[1] : slave);
        if (c.reason == nullptr) {
            EXPECT_EQ(reason, std::nullopt);
        } else {
            ASSERT_TRUE(reason.has_value());
            EXPECT_NE(reason->find(c.reason), std::string::npos) << *reason;
            EXPECT_EQ(reason->find('\n'), std::string::npos);
        }
        for (int fd : {master, slave, pipeFds[0], pipeFds[1]}) close(fd);
    }
}

TEST_F(PtyTest, EnterTakesRawModesAndLeaveRestoresTheStartModesExactly) {
    {
        Terminal terminal(slave, slave);
        EXPECT_EQ(terminal.size().rows, 25);
        EXPECT_EQ(terminal.size().columns, 80);
        terminal.enter();
        const termios raw = modesOf(slave);
        EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
        EXPECT_EQ(raw.c_iflag & (ICRNL | IXON), 0u);
        // A break on the line arrives marked as FF 00 00: not ignored, not a signal, with
        // every bit of every byte, and no other byte marked.
        EXPECT_EQ(raw.c_iflag & (IGNBRK | BRKINT | ISTRIP | INPCK), 0u);
        EXPECT_NE(raw.c_iflag & PARMRK, 0u);
        EXPECT_EQ(raw.c_oflag & OPOST, 0u);
        EXPECT_EQ(raw.c_cc[VMIN], 1);
        EXPECT_EQ(raw.c_cc[VTIME], 0);
        EXPECT_TRUE(sameModes(terminal.startModes(), before));
        EXPECT_TRUE(endsWith(readUntil(FrameWriter::enterBytes()), FrameWriter::enterBytes()));

        terminal.leave();
        EXPECT_TRUE(sameModes(modesOf(slave), before));
        terminal.leave();  // a second time writes nothing and changes nothing
        terminal.write("|");
        EXPECT_EQ(readUntil("|"), std::string(FrameWriter::leaveBytes()) + "|");
        EXPECT_TRUE(sameModes(modesOf(slave), before));

        terminal.enter();  // and again, to be left by the destructor
    }
    EXPECT_TRUE(sameModes(modesOf(slave), before));
    EXPECT_TRUE(endsWith(readUntil(FrameWriter::leaveBytes()), FrameWriter::leaveBytes()));
}

TEST_F(PtyTest, WaitWakesOnInputAndReadAvailableTakesItAsTyped) {
    Terminal terminal(slave, slave);
    terminal.enter();
    EXPECT_FALSE(terminal.wait(10ms));
    EXPECT_EQ(terminal.readAvailable(), "");

    // Cursor up, Ctrl-C, Ctrl-S and Enter: keys all, none turned into a signal, flow
    // control or a line feed.
    const std::string typed = "\x1b[A\x03\x13\r";
    ASSERT_EQ(write(master, typed.data(), typed.size()), ssize_t(typed.size()));
    std::string input;
    while (input.size() < typed.size() && !terminal.inputClosed() && terminal.wait(5s))
        input += terminal.readAvailable();
    EXPECT_EQ(input, typed);
    EXPECT_EQ(terminal.takeSignals(), ArrivedSignals{});
    // Everything taken: the next wait blocks instead of returning at once for ever.
    EXPECT_FALSE(terminal.wait(0ms));
}

// One wait covers the terminal's input, the signals and the caller's own descriptors, and
// reports each as it is; input that is not watched stays unread.
TEST_F(PtyTest, WaitReportsWhatBecameReadyAmongInputSignalsAndTheCallersDescriptors) {
    struct Case {
        const char* name;
        bool typed;
        bool signalled;
        bool extraWritten;
        bool watchInput;
        bool input, signal;  // what the wait reports
    };
    const Case cases[] = {
        {"nothing", false, false, false, true, false, false},
        {"a key", true, false, false, true, true, false},
        {"a key, input not watched", true, false, false, false, false, false},
        {"a signal", false, true, false, true, false, true},
        {"a signal, input not watched", false, true, false, false, false, true},
        {"the caller's descriptor", false, false, true, true, false, false},
        {"everything at once", true, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Terminal terminal(slave, slave);
        terminal.enter();
        readUntil(FrameWriter::enterBytes());
        int extraPipe[2];
        ASSERT_EQ(pipe(extraPipe), 0);
        if (c.typed) {
            ASSERT_EQ(write(master, "k", 1), 1);
        }
        if (c.extraWritten) {
            ASSERT_EQ(write(extraPipe[1], "x", 1), 1);
        }
        if (c.signalled) raise(SIGWINCH);
        // The key needs a moment to cross the pseudo-terminal; nothing else does.
        if (c.typed) {
            pollfd arrived{slave, POLLIN, 0};
            ASSERT_EQ(poll(&arrived, 1, 5000), 1);
        }

        std::array<pollfd, 2> extra = {pollfd{-1, POLLIN, 0}, pollfd{extraPipe[0], POLLIN, 0}};
        const auto started = std::chrono::steady_clock::now();
        const Terminal::WaitResult ready = terminal.wait(extra, 300ms, c.watchInput);
        const bool timedOut = std::chrono::steady_clock::now() - started >= 300ms;
        EXPECT_EQ(ready.input, c.input);
        EXPECT_EQ(ready.signal, c.signal);
        EXPECT_EQ(extra[0].revents, 0);
        EXPECT_EQ(extra[1].revents, c.extraWritten ? POLLIN : 0);
        EXPECT_EQ(timedOut, !(c.input || c.signal || c.extraWritten));

        EXPECT_EQ(terminal.takeSignals().resized, c.signalled);
        EXPECT_EQ(terminal.readAvailable(), c.typed ? "k" : "");
        close(extraPipe[0]);
        close(extraPipe[1]);
        terminal.leave();
        readUntil(FrameWriter::leaveBytes());
    }
}

TEST_F(PtyTest, ReadAvailableTakesNoMoreThanTheLimitAndLeavesTheRest) {
    Terminal terminal(slave, slave);
    terminal.enter();
    ASSERT_EQ(write(master, "abcdef", 6), 6);
    std::string first;
    while (first.size() < 4 && terminal.wait(5s)) first += terminal.readAvailable(4 - first.size());
    EXPECT_EQ(first, "abcd");
    EXPECT_EQ(terminal.readAvailable(), "ef");
    EXPECT_EQ(terminal.readAvailable(0), "");
}

TEST_F(PtyTest, AHungUpTerminalEndsInputAndAWaitOnItNeverBlocks) {
    Terminal terminal(slave, slave);
    terminal.enter();
    close(master);
    master = -1;
    EXPECT_EQ(terminal.readAvailable(), "");
    EXPECT_TRUE(terminal.inputClosed());

    int extraPipe[2];
    ASSERT_EQ(pipe(extraPipe), 0);
    ASSERT_EQ(write(extraPipe[1], "x", 1), 1);
    std::array<pollfd, 1> extra = {pollfd{extraPipe[0], POLLIN, 0}};
    // Watched, the closed input is ready at once, and the rest is still looked at.
    const auto started = std::chrono::steady_clock::now();
    Terminal::WaitResult ready = terminal.wait(extra, 10s, true);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_TRUE(ready.input);
    EXPECT_EQ(extra[0].revents, POLLIN);
    // Not watched, it does not wake the wait.
    char drained;
    ASSERT_EQ(read(extraPipe[0], &drained, 1), 1);
    ready = terminal.wait(extra, 50ms, false);
    EXPECT_FALSE(ready.input);
    EXPECT_EQ(extra[0].revents, 0);
    close(extraPipe[0]);
    close(extraPipe[1]);
}

TEST_F(PtyTest, ARealFfByteArrivesDoubledSoThatItCannotPassForABreakMark) {
    struct Case {
        std::string typed;
        std::string arrives;
    };
    const Case cases[] = {
        {"\xff", "\xff\xff"},
        {std::string("a\xff\0\0b", 5), std::string("a\xff\xff\0\0b", 6)},
        {"\xc3\xbf", "\xc3\xbf"},  // the same letter in UTF-8 has no FF byte
    };
    Terminal terminal(slave, slave);
    terminal.enter();
    for (const Case& c : cases) {
        ASSERT_EQ(write(master, c.typed.data(), c.typed.size()), ssize_t(c.typed.size()));
        std::string input;
        while (input.size() < c.arrives.size() && !terminal.inputClosed() && terminal.wait(5s))
            input += terminal.readAvailable();
        EXPECT_EQ(input, c.arrives);
    }
}

TEST_F(PtyTest, WaitWakesOnEachSignalAndTakeSignalsNotesIt) {
    struct Case {
        int signal;
        ArrivedSignals noted;
    };
    const Case cases[] = {
        {SIGWINCH, {.resized = true}},           {SIGINT, {.interrupted = true}},
        {SIGTSTP, {.suspendRequested = true}},   {SIGCONT, {.continued = true}},
        {SIGTERM, {.terminateSignal = SIGTERM}}, {SIGHUP, {.terminateSignal = SIGHUP}},
        {SIGQUIT, {.terminateSignal = SIGQUIT}}, {SIGPIPE, {.terminateSignal = SIGPIPE}},
    };
    Terminal terminal(slave, slave);
    for (const Case& c : cases) {
        SCOPED_TRACE(strsignal(c.signal));
        // Sent while the wait blocks, and before it starts: that one must not be lost.
        std::thread sender([&] { kill(getpid(), c.signal); });
        EXPECT_TRUE(terminal.wait(10s));
        sender.join();
        EXPECT_EQ(terminal.takeSignals(), c.noted);
        raise(c.signal);
        EXPECT_TRUE(terminal.wait(10s));
        EXPECT_EQ(terminal.takeSignals(), c.noted);
        EXPECT_FALSE(terminal.wait(0ms));
    }
}

// A tool the program starts gets back to its default only the signals the record names, so a
// handler installed behind the record's back would be left in force until the tool's exec.
TEST_F(PtyTest, EverySignalTheTerminalTakesFromItsDefaultIsInTheRecord) {
    recordStartDispositions();
    Terminal terminal(slave, slave);
    const sigset_t& recorded = signalsAwayFromDefault();
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_DFL) continue;
        EXPECT_EQ(sigismember(&recorded, signal), 1) << strsignal(signal);
    }
}

struct EndCase {
    const char* name;
    std::function<void(Terminal&)> end;
    int signal;  // the signal that ends the program; 0 for an exit with status 0
};

void PrintTo(const EndCase& c, std::ostream* out) {
    *out << c.name;
}

class PtyEndTest : public PtyTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PtyEndTest, EveryWayOutRestoresTheTerminal) {
    std::fflush(nullptr);  // what the test wrote so far, before the child inherits it
    Child child{fork()};
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        dup2(open("/dev/null", O_WRONLY), STDERR_FILENO);  // the terminate handler's report
        Terminal terminal(slave, slave);
        terminal.enter();
        GetParam().end(terminal);
        _exit(99);
    }
    const int status = child.waitFor();
    if (GetParam().signal == 0) {
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), GetParam().signal);
    }
    EXPECT_TRUE(sameModes(modesOf(slave), before));
    const std::string shown = readUntil(FrameWriter::leaveBytes());
    EXPECT_EQ(shown,
              std::string(FrameWriter::enterBytes()) + std::string(FrameWriter::leaveBytes()));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PtyEndTest,
    ::testing::Values(
        EndCase{"Exit", [](Terminal&) { std::exit(0); }, 0},
        EndCase{"Terminate", [](Terminal&) { std::terminate(); }, SIGABRT},
        EndCase{"Abort", [](Terminal&) { std::abort(); }, SIGABRT},
        // A real fault from the hardware: a page that forbids access, not a null pointer,
        // which the undefined-behaviour checks of a sanitized build catch before the store.
        EndCase{"WriteToProtectedPage",
                [](Terminal&) {
                    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                    ASSERT_NE(page, MAP_FAILED);
                    *static_cast<volatile int*>(page) = 1;
                },
                SIGSEGV},
        EndCase{"BusError", [](Terminal&) { raise(SIGBUS); }, SIGBUS},
        EndCase{"FloatingPoint", [](Terminal&) { raise(SIGFPE); }, SIGFPE},
        EndCase{"IllegalInstruction", [](Terminal&) { raise(SIGILL); }, SIGILL},
        EndCase{"Sigterm", [](Terminal& program) { program.exitBySignal(SIGTERM); }, SIGTERM},
        EndCase{"Sighup", [](Terminal& program) { program.exitBySignal(SIGHUP); }, SIGHUP},
        EndCase{"Sigquit", [](Terminal& program) { program.exitBySignal(SIGQUIT); }, SIGQUIT}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PtyTest, SuspendGivesTheTerminalBackUntilTheProgramContinues) {
    std::fflush(nullptr);
    Child child{fork()};
    ASSERT_GE(child.pid, 0);
    if (child.pid == 0) {
        setpgid(0, 0);  // a job of its own: a stop sent to an orphaned group is discarded
        Terminal terminal(slave, slave);
        terminal.enter();
        terminal.suspend();
        terminal.write("resumed");
        std::string key;
        bool continued = false;
        while (key.empty() && !terminal.inputClosed() && terminal.wait(10s)) {
            continued |= terminal.takeSignals().continued;
            key += terminal.readAvailable();
        }
        terminal.leave();
        _exit(key == "k" && continued ? 0 : 1);
    }
    int status = child.waitFor(WUNTRACED);
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
    EXPECT_TRUE(sameModes(modesOf(slave), before));
    EXPECT_TRUE(endsWith(readUntil(FrameWriter::leaveBytes()), FrameWriter::leaveBytes()));

    kill(child.pid, SIGCONT);
    EXPECT_EQ(readUntil("resumed"), std::string(FrameWriter::enterBytes()) + "resumed");
    EXPECT_EQ(modesOf(slave).c_lflag & ICANON, 0u);
    ASSERT_EQ(write(master, "k", 1), 1);
    status = child.waitFor();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(sameModes(modesOf(slave), before));
}

}  // namespace
}  // namespace doomtools::picbatch
