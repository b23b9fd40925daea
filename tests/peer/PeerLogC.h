#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

// What the test server's login responders received, over all sessions, and
// how their logins ended; tests read it from their own thread.
class PeerLogC {
public:
    using Bytes = std::vector<uint8_t>;

    void AddReceived(const uint8_t* data, uint32_t length);
    void AddLogin(bool accepted);
    std::vector<Bytes> Received();
    int Logins(bool accepted);
    // True once count messages were received, false after ms.
    bool WaitReceived(size_t count, int ms);

private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Bytes> received_;
    int accepted_ = 0;
    int refused_ = 0;
};
