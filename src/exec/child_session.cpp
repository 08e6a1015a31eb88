#include "exec/child_session.hpp"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>

#include "exec/start_failure.hpp"

namespace doomtools::picbatch {
namespace {

// Keys are read from the real terminal only while fewer than this many wait to be taken by
// the child's terminal; the rest stay with the real terminal.
constexpr std::size_t keyBacklogLimit = 4096;
// Output taken in one go before the screen is shown and the keys are looked at again.
constexpr std::size_t outputPerRound = 64 * 1024;
// What is still read after the child has ended, in case something it left behind keeps
// writing.
constexpr std::size_t outputAfterEnd = 1024 * 1024;

bool isReady(const pollfd& entry) {
    return (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

}  // namespace

ChildSession::ChildSession(ChildHost& host, ChildScreen& screen, int master, int terminal,
                           const ChildProcess& child, std::string& answers)
    : host_(host),
      screen_(screen),
      master_(master),
      child_(child),
      answers_(answers),
      echo_(terminal) {}

void ChildSession::followUntilEnded() {
    enum { masterSlot, endedSlot, slotCount };
    while (!childEnded_) {
        std::array<pollfd, slotCount> slots{};
        const bool sending = canSend_ && (!answers_.empty() || !keys_.empty());
        slots[masterSlot] = {master_, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
        slots[endedSlot] = {child_.endedFd(), POLLIN, 0};
        ChildHost::WaitResult ready;
        try {
            ready = host_.wait(slots, keys_.size() < keyBacklogLimit);
        } catch (const std::system_error& failure) {
            throw StartFailure{failure.code().value()};
        }
        if (master_ >= 0 && isReady(slots[masterSlot])) {
            // What the child read came before what it wrote after reading it.
            echoWhatWasRead();
            if (readOutput(outputPerRound)) {
                show();
            } else if ((slots[masterSlot].revents & (POLLHUP | POLLERR)) != 0) {
                master_ = -1;  // hung up with nothing left to read
            }
        }
        if (ready.keys) {
            // A child may read keys without writing a word, and its terminal then never wakes
            // the wait: its echo is taken as more keys come, so that what is kept of the keys
            // sent is only what its terminal still holds.
            if (echoWhatWasRead()) show();
            keys_ += host_.readKeys(keyBacklogLimit - keys_.size());
        }
        if (master_ >= 0 && canSend_) sendToChild();
        if (ready.signal) host_.onSignal(*this);
        // Last, after the signals were taken: a SIGCHLD from now on wakes the next wait.
        if (child_.endedFd() >= 0 ? isReady(slots[endedSlot]) : child_.hasEnded()) {
            childEnded_ = true;
        }
    }
}

// SIGSTOP, not SIGTSTP: the child's group is in a session of its own, so to the system it
// is orphaned and a SIGTSTP sent to it would be thrown away.
void ChildSession::stopWithProgram() {
    child_.signalGroup(SIGSTOP);
}

void ChildSession::continueWithProgram() {
    child_.signalGroup(SIGCONT);
}

void ChildSession::drainOutput() {
    echoWhatWasRead();
    if (master_ >= 0 && readOutput(outputAfterEnd)) show();
}

void ChildSession::discardOutput() {
    if (master_ < 0) return;
    std::array<char, 4096> buffer;
    for (std::size_t taken = 0; taken < outputAfterEnd;) {
        const ssize_t count = ::read(master_, buffer.data(), buffer.size());
        if (count > 0) {
            taken += static_cast<std::size_t>(count);
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

bool ChildSession::echoWhatWasRead() {
    std::string echo = echo_.takeEcho();
    if (echo.empty()) return false;
    screen_.feed(echo);
    return true;
}

bool ChildSession::readOutput(std::size_t limit) {
    bool got = false;
    std::array<char, 4096> buffer;
    for (std::size_t taken = 0; taken < limit;) {
        ssize_t count = ::read(master_, buffer.data(), buffer.size());
        if (count > 0) {
            screen_.feed(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
            taken += static_cast<std::size_t>(count);
            got = true;
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            master_ = -1;  // the terminal is gone: nothing more will come
        }
        break;
    }
    return got;
}

void ChildSession::sendToChild() {
    for (std::string* waiting : {&answers_, &keys_}) {
        while (!waiting->empty()) {
            ssize_t count = ::write(master_, waiting->data(), waiting->size());
            if (count > 0) {
                sentAnything_ = true;
                echo_.sent(std::string_view(*waiting).substr(0, static_cast<std::size_t>(count)),
                           waiting == &keys_);
                waiting->erase(0, static_cast<std::size_t>(count));
                continue;
            }
            if (count < 0 && errno == EINTR) continue;
            // A full input queue: POLLOUT says when there is room. Anything else: the keys
            // stay undelivered and go back to the host.
            if (count == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) canSend_ = false;
            return;
        }
    }
}

void ChildSession::show() {
    Console& console = host_.console();
    ScreenPlace at = screen_.cursor();
    // The cursor is shown at the print position, so that is where the child's cursor goes;
    // reclaimFromChild settles the print position when the child has ended.
    if (at.row < screenRows || !console.keyLineShown()) console.positionCursor(at.row, at.column);
    host_.present();
}

}  // namespace doomtools::picbatch
