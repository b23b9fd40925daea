#include "SignalCleanupC.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <iterator>

namespace {

// The signals that end the process by default and come from outside it; not
// those of its own faults (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS,
// SIGABRT), which leave the process in no state to run a handler.
constexpr int kNamedSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGTERM, SIGPIPE, SIGALRM, SIGUSR1,  SIGUSR2,
                                 SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT};

bool Handled(int signal) {
    return std::find(std::begin(kNamedSignals), std::end(kNamedSignals), signal) != std::end(kNamedSignals) ||
           (signal >= SIGRTMIN && signal <= SIGRTMAX);
}

// What the handler reads: set before the flag, which is lock-free.
char gPath[PATH_MAX];
std::atomic<bool> gArmed{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// The actions that were there, by signal; SIG_IGN ones are left alone.
struct sigaction gSaved[NSIG];
bool gInstalled[NSIG];

// Only async-signal-safe calls. SA_RESETHAND has put the default action
// back: the signal, raised again, ends the process once this returns.
void RemoveAndEnd(int signal) {
    if (gArmed.load()) unlink(gPath);
    raise(signal);
}

sigset_t Signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (Handled(signal)) sigaddset(&set, signal);
    }
    return set;
}

}  // namespace

SignalCleanupC::Held::Held() {
    const sigset_t signals = Signals();
    pthread_sigmask(SIG_BLOCK, &signals, &saved_);
}

SignalCleanupC::Held::~Held() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

void SignalCleanupC::Arm(const std::string& path) {
    Disarm();
    if (path.size() >= sizeof gPath) return;
    memcpy(gPath, path.c_str(), path.size() + 1);
    gArmed.store(true);
    struct sigaction action {};
    action.sa_handler = RemoveAndEnd;
    action.sa_mask = Signals();
    action.sa_flags = SA_RESETHAND;
    for (int signal = 1; signal < NSIG; ++signal) {
        gInstalled[signal] = Handled(signal) && sigaction(signal, nullptr, &gSaved[signal]) == 0 &&
                             gSaved[signal].sa_handler != SIG_IGN && sigaction(signal, &action, nullptr) == 0;
    }
    armed_ = true;
}

void SignalCleanupC::Disarm() {
    if (!armed_) return;
    armed_ = false;
    gArmed.store(false);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (gInstalled[signal]) sigaction(signal, &gSaved[signal], nullptr);
    }
}
