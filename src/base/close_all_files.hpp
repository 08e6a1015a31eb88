#pragma once
// The close-all action. Every file service registers how to close its open files; the
// restart and every program end run them all, so nothing stays open from one run to the next.

#include <cstdint>
#include <functional>

namespace picbatch {

// Keeps one close action registered for as long as it lives. Move-only: the action stays
// registered under the token that was moved into.
class CloseAllRegistration {
  public:
    CloseAllRegistration() = default;
    // The action must do nothing (and raise nothing) when its file is not open.
    explicit CloseAllRegistration(std::function<void()> closeAction);
    ~CloseAllRegistration();

    CloseAllRegistration(CloseAllRegistration&& other) noexcept;
    CloseAllRegistration& operator=(CloseAllRegistration&& other) noexcept;
    CloseAllRegistration(const CloseAllRegistration&) = delete;
    CloseAllRegistration& operator=(const CloseAllRegistration&) = delete;

    // Unregisters now; the token is then empty.
    void release();

  private:
    std::uint64_t id_ = 0;
};

// Runs every registered close action, in the order of registration. A failing action does not
// keep the others from running: every file is closed, then the first failure is raised again.
void closeAllFiles();

}  // namespace picbatch
