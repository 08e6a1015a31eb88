#include "picbatch/close_each.hpp"

#include <exception>

namespace doomtools::picbatch {

void closeEach(std::span<const std::function<void()>> closes) {
    std::exception_ptr firstFailure;
    for (const std::function<void()>& close : closes) {
        try {
            close();
        } catch (...) {
            if (!firstFailure) firstFailure = std::current_exception();
        }
    }
    if (firstFailure) std::rethrow_exception(firstFailure);
}

}  // namespace doomtools::picbatch
