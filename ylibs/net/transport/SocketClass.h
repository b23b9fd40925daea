#pragma once

#include <cstdint>
#include <memory>

#include "foundation/CriticalSectionClass.h"
#include "foundation/EventClass.h"

class SocketThreadClass;

// An open socket descriptor handed to an adopting constructor.
enum class SocketHandle : int {};

// A non-blocking IPv4 socket that is itself a waitable event: the owner says
// which conditions it wants (SetWanted), the event is set when one holds (at
// once when it holds already, else by the socket's watcher thread), and
// WaitReady tells which one it was.
class SocketClass : public EventClass {
public:
    enum { TYPE_STREAM = 1, TYPE_DATAGRAM = 2 };
    // Wanted mask bits and readiness kinds.
    enum { SOCK_EV_READABLE = 1, SOCK_EV_WRITABLE = 2, SOCK_EV_ERROR = 4 };

    explicit SocketClass(uintptr_t key);
    // Adopts an open socket and starts its watcher.
    SocketClass(uintptr_t key, SocketHandle handle);
    explicit SocketClass(SocketHandle handle);
    ~SocketClass() override;
    SocketClass(const SocketClass&) = delete;
    SocketClass& operator=(const SocketClass&) = delete;

    // Opens, sets up and binds a socket (address and port in host order) and
    // starts its watcher.
    bool Create(int type, uint16_t port, uint32_t address);
    bool Close(bool graceful);
    // True only when connected at once; a pending connect gives false with
    // IP_ERR_WOULDBLOCK. Address 0xFFFFFFFF and port 0 are refused unsent.
    bool Connect(uint32_t address, uint16_t port);
    bool Listen();
    bool Accept(uint32_t& address, uint16_t& port, int& handle);
    // The accepted connection replaces the listening socket in this object.
    bool AcceptInPlace(uint32_t& address, uint16_t& port);
    // Bytes moved; 0 on error and, for Receive, when the peer closed (lastError 0).
    int Receive(uint8_t* buffer, int length, bool outOfBand);
    int Send(const uint8_t* buffer, int length, bool outOfBand);

    void SetWanted(uint32_t mask);
    uint32_t GetWanted() const;
    // The watcher's report for the request it watched; stale reports are dropped.
    void SetReady(uint32_t kind, uint32_t request);
    // 0 when nothing was reported within ms, else the readiness kind.
    uint32_t WaitReady(int ms);
    // The reported kind (0 when none), cleared with the event, so that a
    // report the owner does not answer cannot keep waking it.
    uint32_t TakeReady();

    void SetReuseAddress(uint32_t value) { reuseAddress_ = value; }
    uint32_t GetLocalAddress();
    uint16_t GetLocalPort();
    uint32_t GetPeerAddress();
    // The socket's error, read from the socket once and kept; also the hard
    // error of a failed connect, send or receive.
    uint32_t GetSocketError();
    uint32_t GetLastError() const { return lastError_; }
    int Handle() const { return socket_; }
    int Type() const { return type_; }

protected:
    bool Fail(const char* what);
    uint32_t ReadyNow(uint32_t mask) const;
    void RecordCallError(int error);
    void AdoptHandle(int handle);

    int socket_ = -1;
    uint16_t localPort_ = 0;
    int type_ = TYPE_STREAM;
    std::unique_ptr<SocketThreadClass> thread_;
    mutable CriticalSectionClass lock_;  // guards ready_, wanted_ and request_
    uint32_t ready_ = 0;
    uint32_t wanted_ = 0;
    uint32_t request_ = 0;
    uint32_t lastError_ = 0;
    uint32_t socketError_ = 0;
    uint32_t reuseAddress_ = 0;
};
