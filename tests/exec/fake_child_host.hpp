#pragma once
// A terminal side for child commands in tests: a real console, a pipe as the keyboard, and
// a hook that runs whenever the child's output has been shown.

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>

#include "base/unique_fd.hpp"
#include "exec/child_host.hpp"

namespace picbatch::test {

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
        }
    }

    Console& console() override { return console_; }
    void present() override {
        ++presents;
        if (whenShown) whenShown(*this);
    }
    int terminalInput() const override { return keyboardRead_.get(); }
    const ::termios* startModes() const override { return nullptr; }
    int wakeFd() const override { return wakeRead_.get(); }
    void onWake() override {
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
    UniqueFd wakeRead_;
    UniqueFd wakeWrite_;
};

}  // namespace picbatch::test
