/*
 * Gathers, under one mutex, what the server's threads report and gives it out as copies, which
 * stay valid while more arrives.
 */
#include "PeerLogC.h"

#include <chrono>

void PeerLogC::AddReceived(const uint8_t* data, uint32_t length) {
    std::lock_guard<std::mutex> guard(lock_);
    if (keep_) received_.emplace_back(data, data + length);
    changed_.notify_all();
}

void PeerLogC::AddLogin(bool accepted) {
    std::lock_guard<std::mutex> guard(lock_);
    ++(accepted ? accepted_ : refused_);
    changed_.notify_all();
}

std::vector<PeerLogC::Bytes> PeerLogC::Received() {
    std::lock_guard<std::mutex> guard(lock_);
    return received_;
}

int PeerLogC::Logins(bool accepted) {
    std::lock_guard<std::mutex> guard(lock_);
    return accepted ? accepted_ : refused_;
}

bool PeerLogC::WaitReceived(size_t count, int ms) {
    std::unique_lock<std::mutex> guard(lock_);
    // The condition is tested before the first wait, so a count already reached returns at once.
    // Without keep_ nothing is stored, and any count above 0 runs into the timeout.
    return changed_.wait_for(guard, std::chrono::milliseconds(ms), [&] { return received_.size() >= count; });
}

void PeerLogC::AddCall(uint8_t object, uint8_t method, const uint8_t* data, uint32_t length) {
    // keep_ is const and so needs no lock. No waiter is woken, since WaitReceived counts login
    // messages only.
    if (!keep_) return;
    std::lock_guard<std::mutex> guard(lock_);
    calls_.push_back({object, method, Bytes(data, data + length)});
}

std::vector<PeerCallC> PeerLogC::Calls() {
    std::lock_guard<std::mutex> guard(lock_);
    return calls_;
}
