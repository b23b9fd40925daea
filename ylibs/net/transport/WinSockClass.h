#pragma once

#include <atomic>
#include <cstdint>

// The socket library of the process: start-up state, the local bind address
// and name resolution. One per process, created before and deleted after
// every socket.
class WinSockClass {
public:
    static constexpr uint32_t kNoAddress = 0xFFFFFFFF;

    WinSockClass();
    ~WinSockClass() = default;
    WinSockClass(const WinSockClass&) = delete;
    WinSockClass& operator=(const WinSockClass&) = delete;

    // Host order. A dotted address directly, else the first IPv4 address of
    // the name (255.255.255.255 counts as a name); kNoAddress when it does not
    // resolve, with the error in StartError() and, when given, in *error.
    uint32_t ResolveAddress(const char* text, uint32_t* error = nullptr);
    // Host order port of the service for the protocol; 0 when it has no entry.
    uint16_t ResolveService(const char* name, const char* protocol, uint32_t* error = nullptr);

    // The mapped last socket error of the calling thread.
    static uint32_t LastError();
    uint32_t StartError() const { return startError_; }
    // Host order; 0 is any address.
    uint32_t& GetBindAddress() { return bindAddress_; }
    uint16_t GetMaxDatagram() const;

private:
    uint32_t Fail(uint32_t code, uint32_t* error);

    std::atomic<uint32_t> startError_{0};
    uint32_t bindAddress_ = 0;
};
