/*
 * Wraps one IPv4 descriptor and turns errno results into the IP_ERR codes that callers read after
 * a call. Create or AdoptHandle supplies the descriptor, Connect, Listen and Accept bring it into
 * use, and Close gives it up. For waiting, the wanted mask is translated to poll events by Events,
 * and the poll result is translated back to a single condition by Kind. lastError_ is reset at the
 * start of the main operations, while socketError_ keeps the first hard failure.
 */
#include "net/transport/SocketClass.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "foundation/Trace.h"
#include "net/transport/IPErrors.h"
#include "foundation/PollWait.h"
#include "net/transport/WinSockClass.h"

namespace {

constexpr unsigned kSocketTrace = 0x2;
constexpr int kBufferSize = 32768;
constexpr int kLingerSeconds = 5;
constexpr int kBacklog = 100;

// The current flags are read first so that only O_NONBLOCK changes and the other status flags
// survive.
bool SetBlocking(int fd, bool blocking) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0) return false;
    return fcntl(fd, F_SETFL, blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK)) == 0;
}

bool SetInt(int fd, int option, int value) { return setsockopt(fd, SOL_SOCKET, option, &value, sizeof value) == 0; }

// Small request frames go out at once instead of waiting for the peer's delayed ACK.
void SetNoDelay(int fd) {
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// With seconds at 0, a later close drops unsent data and resets the connection; Close relies on
// this for its abrupt case.
bool SetLinger(int fd, int seconds) {
    linger value{};
    value.l_onoff = 1;
    value.l_linger = seconds;
    return setsockopt(fd, SOL_SOCKET, SO_LINGER, &value, sizeof value) == 0;
}

// Takes host order and stores network order, so port 80 (0x0050) lies in memory as the bytes 00 50
// on any machine.
sockaddr_in MakeAddress(uint32_t address, uint16_t port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    result.sin_addr.s_addr = htonl(address);
    return result;
}

void TraceCode(const char* what, uint32_t code) { DebugPrintLevelMask(3, kSocketTrace, "%s%u\n", what, code); }

}  // namespace

SocketClass::SocketClass(uintptr_t key) : EventClass(key) {}

SocketClass::SocketClass(uintptr_t key, SocketHandle handle) : EventClass(key) {
    AdoptHandle(static_cast<int>(handle));
}

SocketClass::SocketClass(SocketHandle handle) { AdoptHandle(static_cast<int>(handle)); }

SocketClass::~SocketClass() { Close(true); }

// Takes over a descriptor that is already open and asks the kernel whether it is datagram or
// stream. The blocking mode is left as it was, and a failure in GetLocalPort also shows up in
// lastError_.
void SocketClass::AdoptHandle(int handle) {
    lastError_ = IP_ERR_NONE;
    socketError_ = IP_ERR_NONE;
    socket_ = handle;
    int kind = 0;
    socklen_t length = sizeof kind;
    if (getsockopt(socket_, SOL_SOCKET, SO_TYPE, &kind, &length) != 0) {
        lastError_ = MapErrno(errno);
    } else {
        type_ = kind == SOCK_DGRAM ? TYPE_DATAGRAM : TYPE_STREAM;
    }
    localPort_ = GetLocalPort();
}

// errno is read before tracing and closing, which may overwrite it. Close resets lastError_, so
// the saved code is stored after it.
bool SocketClass::Fail(const char* what) {
    const uint32_t code = MapErrno(errno);
    TraceCode(what, code);
    DebugPrintLevelMask(3, kSocketTrace, "Socket not created!\n");
    Close(true);
    lastError_ = code;
    return false;
}

bool SocketClass::Create(int type, uint16_t port, uint32_t address) {
    lastError_ = IP_ERR_NONE;
    socketError_ = IP_ERR_NONE;
    socket_ = socket(AF_INET, (type == TYPE_DATAGRAM ? SOCK_DGRAM : SOCK_STREAM) | SOCK_CLOEXEC, 0);
    if (socket_ < 0) return Fail("socket failed: ");
    type_ = type;
    const bool stream = type_ == TYPE_STREAM;
    if (!SetBlocking(socket_, false)) return Fail("IOCTRL failed: ");
    if (stream && !SetLinger(socket_, kLingerSeconds)) return Fail("setsockopt failed (SO_LINGER): ");
    // Address reuse has to be set before bind, because bind is where the kernel checks for a
    // conflict.
    if (!SetInt(socket_, SO_REUSEADDR, static_cast<int>(reuseAddress_))) {
        return Fail("setsockopt failed (SO_REUSEADDR): ");
    }
    if (stream && !SetInt(socket_, SO_OOBINLINE, 1)) return Fail("setsockopt failed (SO_OOBINLINE): ");
    // Buffer sizes are set before any connect or listen, since TCP agrees on window scaling during
    // the handshake.
    if (!SetInt(socket_, SO_SNDBUF, kBufferSize)) return Fail("setsockopt failed (SO_SNDBUF): ");
    if (!SetInt(socket_, SO_RCVBUF, kBufferSize)) return Fail("setsockopt failed (SO_RCVBUF): ");
    if (stream) SetNoDelay(socket_);
    const sockaddr_in local = MakeAddress(address, port);
    if (bind(socket_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return Fail("bind failed: ");
    DebugPrintLevelMask(3, kSocketTrace, "bind OK\n");
    // Port 0 lets the kernel choose, so the real port is read back after bind.
    localPort_ = GetLocalPort();
    return true;
}

// Closing an object without a descriptor succeeds, so repeated calls and the destructor need no
// check of their own. The descriptor number is forgotten whatever close returns, because the
// number may be reused at once by another open.
bool SocketClass::Close(bool graceful) {
    lastError_ = IP_ERR_NONE;
    if (socket_ < 0) return true;
    if (!SetBlocking(socket_, true)) {
        const int error = errno;
        DebugPrintLevel(1, "SocketClass::Close: ioctrl(FIONBIO) failed: %d/%s\n", error, IPErrorName(MapErrno(error)));
    }
    if (type_ == TYPE_STREAM) {
        if (graceful) {
            // A graceful close ends both directions first; close may then linger for up to the 5
            // seconds set in Create while unsent data leaves.
            shutdown(socket_, SHUT_RDWR);
        } else {
            SetLinger(socket_, 0);
        }
    }
    const int rc = close(socket_);
    socket_ = -1;  // the descriptor is gone even when close reports an error
    if (rc == 0) return true;
    lastError_ = MapErrno(errno);
    DebugPrintLevel(1, "Socket close failed: %u\n", lastError_);
    return false;
}

// Updates lastError_ on each failure but lets socketError_ keep the first one that is not merely
// pending. After a would-block, a reset and a broken pipe, lastError_ holds the broken pipe and
// socketError_ still holds the reset.
void SocketClass::RecordCallError(int error) {
    lastError_ = MapErrno(error);
    const bool pending = lastError_ == IP_ERR_WOULDBLOCK || lastError_ == IP_ERR_INPROGRESS;
    if (!pending && socketError_ == IP_ERR_NONE) socketError_ = lastError_;
}

bool SocketClass::Connect(uint32_t address, uint16_t port) {
    lastError_ = IP_ERR_NONE;
    if (address == WinSockClass::kNoAddress || port == 0) {
        lastError_ = IP_ERR_ADDRNOTAVAIL;
        TraceCode("connect failed: ", lastError_);
        return false;
    }
    const sockaddr_in peer = MakeAddress(address, port);
    if (connect(socket_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) return true;
    const int error = errno;
    // A connect under way is reported as would-block and bypasses RecordCallError; its outcome
    // comes later through writability and GetSocketError.
    if (MapErrno(error) == IP_ERR_INPROGRESS) {
        DebugPrintLevelMask(3, kSocketTrace, "connect OK\n");
        lastError_ = IP_ERR_WOULDBLOCK;
        return false;
    }
    RecordCallError(error);
    TraceCode("connect failed: ", lastError_);
    return false;
}

bool SocketClass::Listen() {
    lastError_ = IP_ERR_NONE;
    if (listen(socket_, kBacklog) == 0) return true;
    lastError_ = MapErrno(errno);
    if (lastError_ == IP_ERR_INPROGRESS) {
        DebugPrintLevelMask(2, kSocketTrace, "listen OK\n");
        lastError_ = IP_ERR_WOULDBLOCK;
        return true;
    }
    DebugPrintLevelMask(2, kSocketTrace, "listen failed\n");
    return false;
}

bool SocketClass::Accept(uint32_t& address, uint16_t& port, int& handle) {
    lastError_ = IP_ERR_NONE;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    // accept4 sets both flags as it creates the descriptor, so there is no moment in which it is
    // blocking or could leak into a new program. On failure the three output arguments keep their
    // old values.
    const int accepted = accept4(socket_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (accepted < 0) {
        lastError_ = MapErrno(errno);
        return false;
    }
    SetNoDelay(accepted);
    address = ntohl(peer.sin_addr.s_addr);
    port = ntohs(peer.sin_port);
    handle = accepted;
    return true;
}

// Accepts before touching the listener, so a failed accept leaves this object still listening. The
// old descriptor is closed before AdoptHandle overwrites socket_, which holds the only copy of its
// number here.
bool SocketClass::AcceptInPlace(uint32_t& address, uint16_t& port) {
    int accepted = -1;
    if (!Accept(address, port, accepted)) return false;
    // A listener has no connection to shut down; it is closed in blocking mode.
    uint32_t failure = IP_ERR_NONE;
    if (!SetBlocking(socket_, true)) failure = MapErrno(errno);
    if (close(socket_) != 0) failure = MapErrno(errno);
    AdoptHandle(accepted);
    // AdoptHandle has reset lastError_, so trouble in closing the listener is put back here unless
    // adopting failed itself. The result stays true either way, because the connection is in
    // place.
    if (lastError_ == IP_ERR_NONE) lastError_ = failure;
    return true;
}

int SocketClass::Receive(uint8_t* buffer, int length, bool outOfBand) {
    lastError_ = IP_ERR_NONE;
    const ssize_t n = recv(socket_, buffer, length, outOfBand ? MSG_OOB : 0);
    if (n < 0) RecordCallError(errno);
    return n > 0 ? static_cast<int>(n) : 0;
}

int SocketClass::Send(const uint8_t* buffer, int length, bool outOfBand) {
    lastError_ = IP_ERR_NONE;
    // Without MSG_NOSIGNAL, sending to a peer that has closed would raise SIGPIPE, which ends the
    // process by default.
    const ssize_t n = send(socket_, buffer, length, MSG_NOSIGNAL | (outOfBand ? MSG_OOB : 0));
    if (n < 0) RecordCallError(errno);
    return n > 0 ? static_cast<int>(n) : 0;
}

void SocketClass::SetWanted(uint32_t mask) { wanted_.store(mask, std::memory_order_release); }

// GetHandle, PollEvents and ConfirmWake use the same test, so that descriptor, events and wake-up
// belong to the same object. Changing the test in one of them means changing it in all three.
int SocketClass::GetHandle() const {
    return socket_ >= 0 && GetWanted() != 0 ? socket_ : EventClass::GetHandle();
}

short SocketClass::PollEvents() const {
    const uint32_t mask = GetWanted();
    return socket_ >= 0 && mask != 0 ? Events(mask) : EventClass::PollEvents();
}

// The event that stands in while nothing is wanted is made at the first
// wait, not when the mask first drops to 0: the descriptors a socket holds
// do not depend on timing.
void SocketClass::NoteWaiter() {
    EventClass::NoteWaiter();
    EventClass::GetHandle();
}

bool SocketClass::ConfirmWake() { return socket_ >= 0 && GetWanted() != 0 ? true : EventClass::ConfirmWake(); }

uint32_t SocketClass::WaitReady(int ms) {
    const uint32_t mask = GetWanted();
    if (socket_ < 0 || mask == 0) {
        EventClass::Wait(ms);  // never set: the time passes
        return 0;
    }
    return Poll(mask, ms);
}

// A poll result noted by a wait is used once and then cleared; without one, the socket is polled
// with no waiting. The noted result is judged by the present mask, so a condition dropped since
// that wait is not reported.
uint32_t SocketClass::TakeReady() {
    const short polled = polled_;
    polled_ = 0;
    if (polled == 0) return WaitReady(0);
    const uint32_t mask = GetWanted();
    return socket_ >= 0 && mask != 0 ? Kind(polled, mask) : 0;
}

uint32_t SocketClass::ReadyNow(uint32_t mask) const { return socket_ >= 0 && mask != 0 ? Poll(mask, 0) : 0; }

// Only result 3 from PollWait counts as ready; any other outcome gives 0, the same answer as a
// timeout.
uint32_t SocketClass::Poll(uint32_t mask, int ms) const {
    pollfd entry{socket_, Events(mask), 0};
    int index = 0;
    if (PollWait(&entry, 1, ms, &index) != 3) return 0;
    return Kind(entry.revents, mask);
}

short SocketClass::Events(uint32_t mask) {
    short events = 0;
    if (mask & SOCK_EV_READABLE) events |= POLLIN;
    if (mask & SOCK_EV_WRITABLE) events |= POLLOUT;
    // POLLERR, POLLHUP and POLLNVAL are not requested because poll reports them unasked.
    if (mask & SOCK_EV_ERROR) events |= POLLPRI;
    return events;
}

// Gives one condition per call, with reading ahead of writing and writing ahead of errors. With
// mask 7, POLLIN together with POLLHUP gives 1, so remaining data is read before the hang-up is
// handled. With mask 2, POLLIN alone gives 0.
uint32_t SocketClass::Kind(short revents, uint32_t mask) {
    if ((mask & SOCK_EV_READABLE) && (revents & POLLIN)) return SOCK_EV_READABLE;
    if ((mask & SOCK_EV_WRITABLE) && (revents & POLLOUT)) return SOCK_EV_WRITABLE;
    // Error and hang-up are reported whatever was asked; they must end the watch.
    if (revents & (POLLPRI | POLLERR | POLLHUP | POLLNVAL)) return SOCK_EV_ERROR;
    return 0;
}

uint32_t SocketClass::GetLocalAddress() {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        lastError_ = MapErrno(errno);
        return WinSockClass::kNoAddress;
    }
    return ntohl(local.sin_addr.s_addr);
}

uint16_t SocketClass::GetLocalPort() {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (getsockname(socket_, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        lastError_ = MapErrno(errno);
        return 0;
    }
    return ntohs(local.sin_port);
}

uint32_t SocketClass::GetPeerAddress() {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    if (getpeername(socket_, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
        lastError_ = MapErrno(errno);
        return WinSockClass::kNoAddress;
    }
    return ntohl(peer.sin_addr.s_addr);
}

// The kept error wins over a fresh query because the kernel hands its pending error out once. If
// the query itself fails, that failure is returned without being kept.
uint32_t SocketClass::GetSocketError() {
    if (socketError_ != IP_ERR_NONE) return socketError_;
    int value = 0;
    socklen_t length = sizeof value;
    if (getsockopt(socket_, SOL_SOCKET, SO_ERROR, &value, &length) != 0) return WinSockClass::LastError();
    socketError_ = MapErrno(value);  // reading it clears it in the kernel
    return socketError_;
}
