#pragma once
// A terminal side for child commands in tests: a real console, a pipe as the keyboard, a
// second pipe standing in for the signal wake-ups, and a hook that runs whenever the child's
// output has been shown.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/unique_fd.hpp"
#include "exec/child_host.hpp"
#include "exec/run_command.hpp"
#include "screen/console.hpp"

namespace doomtools::picbatch::test {

class FakeChildHost : public ChildHost {
  public:
    FakeChildHost() {
        console_.selectTextMode();
        console_.clearScreen();
        // Deliberately inheritable: the child must not get it all the same.
        int keyboard[2];
        if (::pipe(keyboard) == 0) {
            keyboardRead_ = UniqueFd(keyboard[0]);
            keyboardWrite_ = UniqueFd(keyboard[1]);
            ::fcntl(keyboard[0], F_SETFL, O_NONBLOCK);  // readKeys never waits
        }
    }

    Console& console() override { return console_; }
    void present() override {
        ++presents;
        if (whenShown) whenShown(*this);
    }
    const ::termios* startModes() const override { return nullptr; }
    WaitResult wait(std::span<pollfd> childFds, bool wantKeys) override {
        enum { keyboardSlot, wakeSlot, childSlots };
        std::vector<pollfd> watched(childSlots);
        watched[keyboardSlot] = {wantKeys && !keyboardGone_ ? keyboardRead_.get() : -1, POLLIN, 0};
        watched[wakeSlot] = {wakeRead_.get(), POLLIN, 0};
        watched.insert(watched.end(), childFds.begin(), childFds.end());
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno != EINTR) throw std::system_error(errno, std::generic_category(), "poll");
            watched.assign(watched.size(), pollfd{-1, 0, 0});
        }
        for (std::size_t i = 0; i < childFds.size(); ++i) {
            childFds[i].revents = watched[childSlots + i].revents;
        }
        return {.keys = watched[keyboardSlot].revents != 0,
                .signal = watched[wakeSlot].revents != 0};
    }
    std::string readKeys(std::size_t limit) override {
        std::string keys(std::min<std::size_t>(limit, 1024), '\0');
        ssize_t count = ::read(keyboardRead_.get(), keys.data(), keys.size());
        if (count == 0) keyboardGone_ = true;
        keys.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
        return keys;
    }
    void onSignal(JobControl& /*child*/) override {
        char drained[64];
        while (::read(wakeRead_.get(), drained, sizeof drained) > 0) {
        }
        ++wakes;
        if (whenWoken) whenWoken(*this);
    }
    void returnUnreadInput(std::string bytes) override { unread += bytes; }

    // Keys typed on the fake keyboard.
    void type(std::string_view keys) {
        ssize_t written = ::write(keyboardWrite_.get(), keys.data(), keys.size());
        (void)written;
    }

    // A wake-up as a signal handler would give one.
    void useWakeFd() {
        int wake[2];
        if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
            wakeRead_ = UniqueFd(wake[0]);
            wakeWrite_ = UniqueFd(wake[1]);
        }
    }
    void wake() {
        ssize_t written = ::write(wakeWrite_.get(), "w", 1);
        (void)written;
    }
    // For a signal handler that wakes the host as the real terminal's handlers do.
    int wakeWriteFd() const { return wakeWrite_.get(); }

    // Whether any row of the screen holds the text.
    bool shows(std::string_view text) const {
        for (int row = 1; row <= screenRows; ++row) {
            if (console_.rowText(row).find(text) != std::string::npos) return true;
        }
        return false;
    }

    std::function<void(FakeChildHost&)> whenShown;
    std::function<void(FakeChildHost&)> whenWoken;
    int presents = 0;
    int wakes = 0;
    std::string unread;

  private:
    Console console_;
    UniqueFd keyboardRead_;
    UniqueFd keyboardWrite_;
    bool keyboardGone_ = false;
    UniqueFd wakeRead_;
    UniqueFd wakeWrite_;
};

// One command on a terminal of its own, the tool searched for on PATH for it alone.
inline CommandEnding runCommand(const Text& command, ChildHost& host,
                                ProcessFdOpener openEnded = openProcessFd) {
    ChildTerminal terminal(screenRows, screenColumns);
    ProgramFinder programs;
    return picbatch::runCommand(command, host, terminal, programs, openEnded);
}

}  // namespace doomtools::picbatch::test
