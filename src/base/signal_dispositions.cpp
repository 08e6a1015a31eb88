#include "base/signal_dispositions.hpp"

namespace doomtools {
namespace {

bool recorded = false;
sigset_t awayFromDefault;
// Until the start is recorded, nothing is known of what the program inherited.
sigset_t everySignal;

}  // namespace

void recordStartDispositions() {
    if (recorded) return;
    sigemptyset(&awayFromDefault);
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current {};
        // A handler counts too: a library may have installed one before the program started.
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_DFL) {
            sigaddset(&awayFromDefault, signal);
        }
    }
    recorded = true;
}

int changeSignalAction(int signal, const struct sigaction* action, struct sigaction* previous) {
    if (recorded) sigaddset(&awayFromDefault, signal);
    return ::sigaction(signal, action, previous);
}

void ignoreFileSizeSignal() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_IGN;
    changeSignalAction(SIGXFSZ, &action, nullptr);
}

const sigset_t& signalsAwayFromDefault() {
    if (recorded) return awayFromDefault;
    sigfillset(&everySignal);
    return everySignal;
}

}  // namespace doomtools
