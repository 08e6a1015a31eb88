#include "tests/support/pty_program.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "tests/support/read_to_end.hpp"

namespace doomtools::picbatch::test {
namespace {

// The shell of Options::asShellJob, in the terminal's session leader: starts the program in a
// process group of its own and gives it the terminal, waits until it ends (a stop is no end),
// writes what is left on the terminal's input to `report` and ends as the program did.
[[noreturn]] void runAsShellJob(char* const argv[], int report) {
    std::signal(SIGTTOU, SIG_IGN);  // handing the terminal on from the background
    const pid_t job = fork();
    if (job == 0) {
        setpgid(0, 0);
        tcsetpgrp(STDIN_FILENO, getpid());
        std::signal(SIGTTOU, SIG_DFL);
        execvp(argv[0], argv);
        _exit(127);
    }
    setpgid(job, job);
    int status = 0;
    while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    tcsetpgrp(STDIN_FILENO, getpgrp());
    // Whatever is queued, a whole line or not, without echoing it; then the modes go back
    // as the program left them.
    termios left{};
    tcgetattr(STDIN_FILENO, &left);
    termios reading = left;
    reading.c_lflag &= ~tcflag_t(ICANON | ECHO);
    reading.c_cc[VMIN] = 0;
    reading.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &reading);
    char buffer[256];
    ssize_t got;
    while ((got = read(STDIN_FILENO, buffer, sizeof buffer)) > 0) {
        if (write(report, buffer, static_cast<std::size_t>(got)) != got) break;
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &left);
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
}

}  // namespace

PtyProgram::PtyProgram(const Options& options) : screen_(options.rows, options.columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(options.rows);
    size.ws_col = static_cast<unsigned short>(options.columns);
    // A terminal as a shell would have it: canonical, echoing, with signals.
    termios modes{};
    modes.c_iflag = ICRNL | IXON | IUTF8;
    modes.c_oflag = OPOST | ONLCR;
    modes.c_cflag = CS8 | CREAD;
    modes.c_lflag = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN;
    const cc_t defaults[][2] = {{VINTR, 3},   {VQUIT, 28}, {VERASE, 127}, {VKILL, 21}, {VEOF, 4},
                                {VSTART, 17}, {VSTOP, 19}, {VSUSP, 26},   {VMIN, 1},   {VTIME, 0}};
    for (const auto& [index, value] : defaults) modes.c_cc[index] = value;
    cfsetispeed(&modes, B38400);
    cfsetospeed(&modes, B38400);

    int report[2] = {-1, -1};
    if (options.asShellJob && pipe2(report, O_CLOEXEC) != 0)
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    int slave = -1;
    if (openpty(&master_, &slave, nullptr, &modes, &size) != 0)
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    // Read before the program can start and change them.
    tcgetattr(slave, &startModes_);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (pid_ == 0) {
        close(master_);
        if (login_tty(slave) != 0) _exit(125);
        // The program starts with its terminal and nothing else of the test's, as from a
        // login; a shell job's shell keeps the pipe for its report.
        int firstToClose = STDERR_FILENO + 1;
        if (options.asShellJob) {
            // Still closed on exec: the program is not to have it.
            if (report[1] != firstToClose) report[1] = dup3(report[1], firstToClose, O_CLOEXEC);
            ++firstToClose;
        }
        close_range(static_cast<unsigned>(firstToClose), ~0U, 0);
        for (const std::string& name : options.unset) unsetenv(name.c_str());
        for (const std::string& entry : options.environment) {
            auto equals = entry.find('=');
            setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
        }
        if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0) {
            _exit(126);
        }
        std::vector<char*> argv;
        for (const std::string& argument : options.arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        if (options.asShellJob) runAsShellJob(argv.data(), report[1]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(slave);
    if (options.asShellJob) {
        close(report[1]);
        shellReport_ = report[0];
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyProgram::~PtyProgram() {
    if (!status_ && pid_ > 0) {
        // A shell job's program is in a group of its own; the foreground group is it.
        const pid_t foreground = tcgetpgrp(master_);
        if (foreground > 0 && foreground != pid_) kill(-foreground, SIGKILL);
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) close(master_);
    if (shellReport_ >= 0) close(shellReport_);
}

void PtyProgram::send(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(master_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd out{master_, POLLOUT, 0};
                poll(&out, 1, 1000);
                continue;
            }
            throw std::runtime_error(std::string("write to pty: ") + std::strerror(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

void PtyProgram::sendReading(std::string_view bytes) {
    char buffer[4096];
    while (!bytes.empty()) {
        const ssize_t written = ::write(master_, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno != EINTR && errno != EAGAIN)
            throw std::runtime_error(std::string("write to pty: ") + std::strerror(errno));
        pollfd both{master_, POLLIN | POLLOUT, 0};
        if (poll(&both, 1, 1000) <= 0 || !(both.revents & POLLIN)) continue;
        const ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got > 0) take(buffer, static_cast<std::size_t>(got));
    }
}

void PtyProgram::hangUp() {
    if (master_ < 0) return;
    close(master_);
    master_ = -1;
    drained_ = true;  // nothing can be read any more
}

pid_t PtyProgram::foregroundGroup() const {
    return tcgetpgrp(master_);
}

std::string PtyProgram::terminalName() const {
    char name[128] = {};
    if (ptsname_r(master_, name, sizeof name) != 0) return {};
    return name;
}

void PtyProgram::signalForeground(int signal) {
    const pid_t foreground = tcgetpgrp(master_);
    if (foreground > 0) kill(-foreground, signal);
}

bool PtyProgram::stopped() const {
    std::ifstream stat("/proc/" + std::to_string(tcgetpgrp(master_)) + "/stat");
    std::string fields;
    std::getline(stat, fields);
    // "pid (name) state ...": the name may hold blanks and parentheses, the state follows
    // the last closing one.
    const std::size_t nameEnd = fields.rfind(')');
    return nameEnd != std::string::npos && fields.compare(nameEnd, 3, ") T") == 0;
}

void PtyProgram::resize(int rows, int columns) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    screen_.resize(rows, columns);
    if (ioctl(master_, TIOCSWINSZ, &size) != 0)
        throw std::runtime_error(std::string("TIOCSWINSZ: ") + std::strerror(errno));
}

void PtyProgram::take(const char* bytes, std::size_t count) {
    output_.append(bytes, count);
    screen_.feed(std::string_view(bytes, count));
}

bool PtyProgram::reaped() {
    if (!status_) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
    }
    return status_.has_value();
}

bool PtyProgram::pump(std::chrono::milliseconds timeout) {
    pollfd in{master_, POLLIN, 0};
    int ready = poll(&in, 1, static_cast<int>(timeout.count()));
    if (ready <= 0) return false;
    char buffer[4096];
    bool any = false;
    for (;;) {
        ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got <= 0) break;
        take(buffer, static_cast<std::size_t>(got));
        any = true;
    }
    return any;
}

void PtyProgram::drainAfterExit() {
    // The last bytes of a program that has ended may still be on their way through the
    // pseudo-terminal; the master reports EIO once they have all been read.
    if (drained_) return;
    drained_ = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    char buffer[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd in{master_, POLLIN, 0};
        if (poll(&in, 1, 100) <= 0) continue;
        ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got > 0) {
            take(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        return;  // EIO or end of file: everything has been read
    }
}

bool PtyProgram::waitFor(const std::function<bool()>& condition,
                         std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        if (!pump(std::min(left, std::chrono::milliseconds(100)))) {
            // Nothing arrived: the program may have ended, then nothing more will come.
            if (reaped()) {
                drainAfterExit();
                return condition();
            }
        }
    }
    return true;
}

bool PtyProgram::waitForText(int row, std::string_view text, std::chrono::milliseconds timeout) {
    return waitFor([&] { return rowText(row).find(text) != std::string::npos; }, timeout);
}

bool PtyProgram::waitForScreenText(std::string_view text, std::chrono::milliseconds timeout) {
    return waitFor([&] { return screenText().find(text) != std::string::npos; }, timeout);
}

int PtyProgram::rowShowing(std::string_view text) const {
    for (int row = 1; row <= screen_.rows(); ++row) {
        if (rowText(row) == text) return row;
    }
    return 0;
}

void PtyProgram::waitForQuiet(std::chrono::milliseconds quiet) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (pump(quiet) && std::chrono::steady_clock::now() < deadline) {
    }
}

std::optional<int> PtyProgram::waitForExit(std::chrono::milliseconds timeout) {
    waitFor([&] { return reaped(); }, timeout);
    if (status_) drainAfterExit();
    return status_;
}

std::optional<std::string> PtyProgram::leftForTheShell() {
    if (shellReport_ < 0 || !waitForExit()) return std::nullopt;
    return readToEnd(shellReport_);
}

std::string PtyProgram::screenText() const {
    std::string text;
    for (int row = 1; row <= screen_.rows(); ++row) text += rowText(row) + "\n";
    return text;
}

termios PtyProgram::modes() const {
    termios current{};
    tcgetattr(master_, &current);
    return current;
}

}  // namespace doomtools::picbatch::test
