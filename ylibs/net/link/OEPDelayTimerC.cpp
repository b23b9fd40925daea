/*
 * Keeps delays by key in entries_ and lets one thread sleep until the nearest one ends. Add and
 * Cancel change the entries under lock_ and post wake_, so that Run works out its time-out again.
 * Run collects due keys under the lock and calls back after leaving it.
 */
#include "net/link/OEPDelayTimerC.h"

#include <algorithm>
#include <vector>

#include "foundation/PollWait.h"

OEPDelayTimerC::OEPDelayTimerC(uint32_t kind, CallbackF callback) : kind_(kind), callback_(std::move(callback)) {
    Start();
}

OEPDelayTimerC::~OEPDelayTimerC() {
    running_ = false;
    wake_.Post();
    // The thread uses the members below, so it must have ended before they are destroyed.
    WaitForExit(INFINITE);
}

bool OEPDelayTimerC::Add(uint32_t key, uint32_t ms) {
    CriticalSectionGuardC guard(lock_);
    EntryC* entry = entries_.At(static_cast<int>(key), true);
    if (entry != nullptr) {
        entry->delay = ms;
        entry->start = ClockT::now();
    }
    wake_.Post();
    return true;
}

bool OEPDelayTimerC::Cancel(uint32_t key) {
    CriticalSectionGuardC guard(lock_);
    const bool removed = entries_.Remove(static_cast<int>(key));
    wake_.Post();
    return removed;
}

int OEPDelayTimerC::NextTimeout(ClockT::time_point now) {
    int timeout = INFINITE;
    for (int key = entries_.NextUsed(-1); key >= 0; key = entries_.NextUsed(key)) {
        EntryC* entry = entries_.At(key);
        const auto end = entry->start + std::chrono::milliseconds(entry->delay);
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - now).count();
        // Clamped at 0, so an overdue entry gives a wait of 0 and not a negative time-out.
        entry->remaining = static_cast<int>(std::clamp<long long>(left, 0, 0x7FFFFFFF));
        if (timeout == INFINITE || entry->remaining < timeout) timeout = entry->remaining;
    }
    return timeout;
}

void OEPDelayTimerC::Run() {
    int timeout = INFINITE;
    while (running_) {
        const bool timedOut = wake_.Wait(timeout) == 2;
        std::vector<uint32_t> due;
        {
            CriticalSectionGuardC guard(lock_);
            const auto now = ClockT::now();
            if (timedOut) {
                // Due in the previous pass: restart and collect; call back after the lock is left.
                for (int key = entries_.NextUsed(-1); key >= 0; key = entries_.NextUsed(key)) {
                    EntryC* entry = entries_.At(key);
                    // remaining dates from the previous pass. With a 50 ms delay the first
                    // time-out still sees 50 and skips; NextTimeout then gives 0, and the next
                    // pass collects the key.
                    if (entry->remaining >= 1) continue;
                    entry->start = now;
                    due.push_back(static_cast<uint32_t>(key));
                }
            } else {
                wake_.Clear();
            }
            timeout = NextTimeout(now);
        }
        for (uint32_t key : due) callback_(*this, key);
    }
}
