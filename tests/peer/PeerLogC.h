#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

// One remote call the database service received.
struct PeerCallC {
    uint8_t object;
    uint8_t method;
    std::vector<uint8_t> parameters;
};

// What the test server's login responders and database services received,
// over all sessions, and how their logins ended; tests read it from their own thread.
class PeerLogC {
public:
    using Bytes = std::vector<uint8_t>;

    // keep false: only the logins are counted.
    explicit PeerLogC(bool keep = true) : keep_(keep) {}

    void AddReceived(const uint8_t* data, uint32_t length);
    void AddLogin(bool accepted);
    std::vector<Bytes> Received();
    int Logins(bool accepted);
    // True once count messages were received, false after ms.
    bool WaitReceived(size_t count, int ms);
    void AddCall(uint8_t object, uint8_t method, const uint8_t* data, uint32_t length);
    std::vector<PeerCallC> Calls();

private:
    const bool keep_;
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Bytes> received_;
    std::vector<PeerCallC> calls_;
    int accepted_ = 0;
    int refused_ = 0;
};
