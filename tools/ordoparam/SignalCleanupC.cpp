#include "SignalCleanupC.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <iterator>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// What the handler reads: set before the flag, which is lock-free.
char gPath[PATH_MAX];
std::atomic<bool> gArmed{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// The actions that were there, by signal; SIG_IGN ones are left alone.
struct sigaction gSaved[std::size(kSignals)];
bool gInstalled[std::size(kSignals)];

// Only async-signal-safe calls. SA_RESETHAND has put the default action
// back: the signal, raised again, ends the process once this returns.
void RemoveAndEnd(int signal) {
    if (gArmed.load()) unlink(gPath);
    raise(signal);
}

sigset_t Signals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kSignals) sigaddset(&set, signal);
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
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        gInstalled[i] = sigaction(kSignals[i], nullptr, &gSaved[i]) == 0 && gSaved[i].sa_handler != SIG_IGN &&
                        sigaction(kSignals[i], &action, nullptr) == 0;
    }
    armed_ = true;
}

void SignalCleanupC::Disarm() {
    if (!armed_) return;
    armed_ = false;
    gArmed.store(false);
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        if (gInstalled[i]) sigaction(kSignals[i], &gSaved[i], nullptr);
    }
}
