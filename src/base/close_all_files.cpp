#include "base/close_all_files.hpp"

#include <exception>
#include <map>
#include <utility>
#include <vector>

namespace picbatch {
namespace {

// Ordered by id, which grows with every registration, so actions run in registration order.
std::map<std::uint64_t, std::function<void()>>& closeActions() {
    static std::map<std::uint64_t, std::function<void()>> actions;
    return actions;
}

std::uint64_t nextId() {
    static std::uint64_t last = 0;
    return ++last;
}

}  // namespace

CloseAllRegistration::CloseAllRegistration(std::function<void()> closeAction) : id_(nextId()) {
    closeActions().emplace(id_, std::move(closeAction));
}

CloseAllRegistration::~CloseAllRegistration() {
    release();
}

CloseAllRegistration::CloseAllRegistration(CloseAllRegistration&& other) noexcept
    : id_(std::exchange(other.id_, 0)) {}

CloseAllRegistration& CloseAllRegistration::operator=(CloseAllRegistration&& other) noexcept {
    if (this != &other) {
        release();
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

void CloseAllRegistration::release() {
    if (id_ != 0) closeActions().erase(std::exchange(id_, 0));
}

void closeAllFiles() {
    // An action may unregister itself or others while it runs (a file object destroyed by
    // its own close), so the ids are taken first and each is looked up again before it runs.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, action] : closeActions()) ids.push_back(id);

    std::exception_ptr firstFailure;
    for (std::uint64_t id : ids) {
        auto found = closeActions().find(id);
        if (found == closeActions().end()) continue;
        std::function<void()> action = found->second;
        try {
            action();
        } catch (...) {
            if (!firstFailure) firstFailure = std::current_exception();
        }
    }
    if (firstFailure) std::rethrow_exception(firstFailure);
}

}  // namespace picbatch
