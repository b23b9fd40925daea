#pragma once

#include <cstdint>
#include <atomic>

#include "foundation/EventClass.h"

// An open socket descriptor handed to an adopting constructor.
enum class SocketHandle : int {};

// A non-blocking IPv4 socket that is itself a waitable object: the owner says
// which conditions it wants (SetWanted), a wait set holding the socket polls
// the descriptor for them, and TakeReady tells which one holds. While nothing
// is wanted, the set polls an event that is never set.
class SocketClass : public EventClass {
public:
    enum { TYPE_STREAM = 1, TYPE_DATAGRAM = 2 };
    // Wanted mask bits and readiness kinds.
    enum { SOCK_EV_READABLE = 1, SOCK_EV_WRITABLE = 2, SOCK_EV_ERROR = 4 };

    explicit SocketClass(uintptr_t key);
    // Adopts an open socket.
    SocketClass(uintptr_t key, SocketHandle handle);
    explicit SocketClass(SocketHandle handle);
    ~SocketClass() override;
    SocketClass(const SocketClass&) = delete;
    SocketClass& operator=(const SocketClass&) = delete;

    // Opens, sets up and binds a socket (address and port in host order).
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

    // The wanted conditions are read by the owner's next wait: set them on
    // the waiting thread, or wake it after.
    void SetWanted(uint32_t mask);
    uint32_t GetWanted() const { return wanted_.load(std::memory_order_acquire); }
    // 0 when no wanted condition holds within ms, else the readiness kind.
    uint32_t WaitReady(int ms);
    // The readiness kind that holds now (0 when none); after a wait set's
    // wait, what that wait saw.
    uint32_t TakeReady();
    // The same for the conditions of mask instead of the wanted ones.
    uint32_t ReadyNow(uint32_t mask) const;
    // The socket while something is wanted of it, else its own event.
    int GetHandle() const override;
    short PollEvents() const override;
    void NoteWaiter() override;

    // Readiness kind for poll's revents under the wanted mask: 1 readable,
    // 2 writable, 4 exception (also error and hang-up), 0 none.
    static uint32_t Kind(short revents, uint32_t mask);
    // The poll events that watch a mask.
    static short Events(uint32_t mask);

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
    // A wait that polled the socket itself was woken by it.
    bool ConfirmWake() override;
    void NoteReadiness(short revents) override { polled_ = revents; }
    bool Fail(const char* what);
    uint32_t Poll(uint32_t mask, int ms) const;
    void RecordCallError(int error);
    void AdoptHandle(int handle);

    int socket_ = -1;
    uint16_t localPort_ = 0;
    int type_ = TYPE_STREAM;
    std::atomic<uint32_t> wanted_{0};
    short polled_ = 0;  // by the waiting thread: what its last wait saw, until taken
    uint32_t lastError_ = 0;
    uint32_t socketError_ = 0;
    uint32_t reuseAddress_ = 0;
};
