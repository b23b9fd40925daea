#pragma once

// Test helpers for real loopback traffic: a plain BSD socket peer and the
// process's CPU time.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "foundation/PollWait.h"
#include "foundation/tests/ThreadCount.h"

namespace nettest {

constexpr uint32_t kLoopback = 0x7F000001;

// A listening socket on 127.0.0.1 and the one connection it accepts.
class LoopbackPeer {
public:
    static constexpr int kWaitMs = 10000;

    LoopbackPeer() {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(kLoopback);
        // The port is still 0 from the zeroed address, so the system picks a free one and tests do
        // not collide. getsockname below reads back which one it was.
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 8);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackPeer() {
        CloseConnection();
        if (listener_ >= 0) close(listener_);
    }
    // The object owns two descriptors, and a copy would close them a second time.
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    uint16_t Port() const { return port_; }
    std::string Address() const { return "127.0.0.1," + std::to_string(port_); }
    int Connection() const { return connection_; }

    bool Accept(int ms = kWaitMs) {
        if (PollWaitOne(listener_, ms) != 3) return false;
        connection_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        return connection_ >= 0;
    }

    // Reads until count bytes arrived, the peer closed, or ms passed.
    std::string Read(size_t count, int ms = 20000) {
        std::string data;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        char buffer[65536];
        while (data.size() < count && std::chrono::steady_clock::now() < deadline) {
            // Waits in slices of 100 ms so that the deadline is checked again even when nothing
            // arrives.
            if (PollWaitOne(connection_, 100) != 3) continue;
            const ssize_t n = recv(connection_, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n == 0) break;
            // A chunk is appended whole, so the result can be longer than count. A negative result
            // is not an end; the loop tries again until the deadline.
            if (n > 0) data.append(buffer, static_cast<size_t>(n));
        }
        return data;
    }

    // True when the peer closed within ms (reading away what came before).
    bool WaitClosed(int ms = kWaitMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        char buffer[4096];
        while (std::chrono::steady_clock::now() < deadline) {
            if (PollWaitOne(connection_, 100) != 3) continue;
            const ssize_t n = recv(connection_, buffer, sizeof buffer, MSG_DONTWAIT);
            // An error other than EAGAIN, such as a reset, counts as closed just like an orderly
            // end.
            if (n == 0 || (n < 0 && errno != EAGAIN)) return true;
        }
        return false;
    }

    bool Write(const void* data, size_t size) {
        const char* bytes = static_cast<const char*>(data);
        size_t done = 0;
        while (done < size) {
            // send may take only part of the data, so the loop goes on from done. MSG_NOSIGNAL
            // turns writing to a closed connection into an error result instead of a SIGPIPE that
            // would end the test process.
            const ssize_t n = send(connection_, bytes + done, size - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    bool Write(const std::string& data) { return Write(data.data(), data.size()); }
    bool Write(const std::vector<uint8_t>& data) { return Write(data.data(), data.size()); }

    // Abortive close: the other end sees a reset.
    void Reset() {
        // Linger switched on with a time of 0 makes close drop unsent data and send a reset.
        linger value{1, 0};
        setsockopt(connection_, SOL_SOCKET, SO_LINGER, &value, sizeof value);
        CloseConnection();
    }

    void CloseConnection() {
        if (connection_ >= 0) close(connection_);
        // Marks the connection as gone, so a later call, such as the destructor's after Reset,
        // does not close the same number again.
        connection_ = -1;
    }

private:
    int listener_ = -1;
    int connection_ = -1;
    uint16_t port_ = 0;
};

// User plus system CPU time of the process in microseconds.
inline int64_t ProcessCpuMicros() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // For example, 1 s 250000 us of user time and 50000 us of system time give 1300000.
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000LL + usage.ru_utime.tv_usec +
           usage.ru_stime.tv_usec;
}

}  // namespace nettest
