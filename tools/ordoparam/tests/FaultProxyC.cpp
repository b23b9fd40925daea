/*
 * Relays one TCP connection on a thread of its own and disturbs it at a chosen unit. Start opens
 * the listener and launches Run, which accepts, connects onward and polls both sockets and a stop
 * event. Relay cuts what arrives into units and HandleUnit records each, asks Matches whether it
 * is the one, then forwards it or applies the fault. The matching state belongs to the relay
 * thread alone; other threads see the unit list under its lock and the atomic fired flag.
 * Destroying the object stops the thread before the descriptors it polls are closed.
 */
#include "FaultProxyC.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "net/link/OEPFrameTakerC.h"

namespace {

constexpr int kChunk = 16384;
constexpr int kCodeConnectReq = 0;
constexpr int kCodeConnectConf = 1;
constexpr int kCodeCloseReq = 2;
constexpr int kCodeData = 3;
constexpr int kCodeDataConf = 4;
// Bytes of a DATA frame ahead of its payload; Matches subtracts them to count the port's stream.
constexpr int kDataHeader = 5;

double NowMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

bool SendAll(int fd, const uint8_t* data, int length) {
    while (length > 0) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the test program. A send may take only part, hence the loop.
        const ssize_t sent = send(fd, data, static_cast<size_t>(length), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        data += sent;
        length -= static_cast<int>(sent);
    }
    return true;
}

// Random bytes, the same on every run.
bool SendNoise(int fd, int length) {
    // Each relay thread has its own generator, so a new proxy starts the sequence afresh, while
    // later calls in the same thread continue it.
    static thread_local std::minstd_rand random(12345);
    std::vector<uint8_t> noise(static_cast<size_t>(length));
    for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
    return SendAll(fd, noise.data(), length);
}

}  // namespace

// One connection of the relay: its socket, and the frames of what it sends.
struct FaultProxyC::SideC {
    int fd = -1;
    long offset = 0;  // bytes received so far
    OEPFrameTakerC taker;
};

FaultProxyC::FaultProxyC(const std::string& target, const FaultC& fault, bool raw)
    : targetPort_(target.substr(target.find(',') + 1)), fault_(fault), raw_(raw) {
    // Filling each byte with 0xFF makes every int in the tables -1, the mark for no port.
    memset(pending_, -1, sizeof pending_);
    memset(channelPort_, -1, sizeof channelPort_);
}

FaultProxyC::~FaultProxyC() {
    if (thread_.joinable()) {
        const uint64_t one = 1;
        // The relay thread waits in poll without a timeout, so if this wake-up failed the join
        // below could hang forever.
        if (write(stopFd_, &one, sizeof one) != sizeof one) abort();
        thread_.join();
    }
    if (listener_ >= 0) close(listener_);
    if (stopFd_ >= 0) close(stopFd_);
}

bool FaultProxyC::Start() {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    stopFd_ = eventfd(0, EFD_CLOEXEC);
    // Port 0 lets the system pick a free port; getsockname reads it back for Address.
    sockaddr_in address = Loopback(0);
    socklen_t length = sizeof address;
    if (listener_ < 0 || stopFd_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 4) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    port_ = ntohs(address.sin_port);
    thread_ = std::thread(&FaultProxyC::Run, this);
    return true;
}

std::string FaultProxyC::Address() const { return "127.0.0.1," + std::to_string(port_); }

std::vector<FaultProxyC::UnitC> FaultProxyC::Units() {
    // The copy is made under the lock because the relay thread may still be appending.
    std::lock_guard<std::mutex> guard(unitsLock_);
    return units_;
}

std::string FaultProxyC::UnitText() {
    static const char* const kCodeNames[] = {"CONNECT_REQ", "CONNECT_CONF", "CLOSE_REQ", "DATA",
                                             "DATA_CONF",   "CONFIG_IND",   "KEEPALIVE"};
    std::string text;
    char line[160];
    for (const UnitC& unit : Units()) {
        const char* name = unit.code < 0 ? "bytes" : unit.code < 7 ? kCodeNames[unit.code] : "invalid";
        snprintf(line, sizeof line, "%8.1f ms %s %-12s port %3d offset %6ld length %5d\n", unit.ms,
                 unit.direction == TO_SERVER ? "->" : "<-", name, unit.port, unit.offset, unit.length);
        text += line;
    }
    return text;
}

void FaultProxyC::Run() {
    SideC client;
    SideC server;
    client_ = &client;
    server_ = &server;
    if (Accept()) {
        for (;;) {
            pollfd fds[3] = {{client.fd, POLLIN, 0}, {server.fd, POLLIN, 0}, {stopFd_, POLLIN, 0}};
            // A failed poll, such as one interrupted by a signal, is simply repeated. Hang-ups and
            // errors also set revents, so Relay runs and recv reports the end.
            if (poll(fds, 3, -1) < 0) continue;
            if (fds[2].revents != 0) break;
            if (fds[0].revents != 0 && !Relay(client, server)) break;
            if (fds[1].revents != 0 && !Relay(server, client)) break;
        }
    }
    // Also cleans up after a failed Accept; sides a fault has already closed are skipped. The
    // pointers are cleared next because both sides live on this thread's stack.
    CloseBoth(false);
    client_ = nullptr;
    server_ = nullptr;
}

// Takes the client's connection and connects to the server on its behalf.
bool FaultProxyC::Accept() {
    pollfd fds[2] = {{listener_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    while (poll(fds, 2, -1) < 0) {
    }
    if (fds[1].revents != 0) return false;
    client_->fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    startMs_ = NowMs();
    server_->fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(static_cast<uint16_t>(atoi(targetPort_.c_str())));
    if (client_->fd < 0 || server_->fd < 0 ||
        connect(server_->fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false;
    // The relay adds no delay of its own to the frames it passes on one by one.
    const int on = 1;
    setsockopt(client_->fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    setsockopt(server_->fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return true;
}

// Reads what one side sent and passes it on unit by unit; false once the
// conversation is over.
bool FaultProxyC::Relay(SideC& from, SideC& to) {
    uint8_t data[kChunk];
    const ssize_t n = recv(from.fd, data, sizeof data, 0);
    if (n <= 0) return false;
    const Direction direction = &from == client_ ? TO_SERVER : TO_CLIENT;
    int done = 0;
    while (done < n) {
        int length = static_cast<int>(n) - done;
        if (raw_) {
            // Example: a 100-byte chunk at stream offset 200 with the fault at 250 gives split 50.
            // The first 50 bytes pass as one unit, and the next unit starts exactly at 250, where
            // Matches compares for equality.
            const long split = fault_.offset - from.offset;
            if (direction == fault_.direction && split > 0 && split < length) length = static_cast<int>(split);
            if (!HandleUnit(to, direction, data + done, length, -1, -1)) return false;
            from.offset += length;
            done += length;
            continue;
        }
        int used = 0;
        // A chunk may hold several frames or end inside one; the taker keeps the partial frame
        // until a later chunk completes it, and used tells how far to move on.
        if (from.taker.Put(data + done, length, &used)) {
            uint8_t frame[OEPFrameTakerC::kBufferSize];
            int frameLength = sizeof frame;
            from.taker.GetLastFrame(frame, &frameLength);
            from.taker.Reset();
            const int code = frame[0] & 0x0F;
            const int port = PortOf(direction, frame, frameLength, code);
            if (!HandleUnit(to, direction, frame, frameLength, code, port)) return false;
            // Advanced only after HandleUnit, which reads it as the offset where the unit starts.
            from.offset += frameLength;
        } else if (from.taker.HasError()) {
            return false;
        }
        done += used;
    }
    return true;
}

// Records the unit, then relays it, or applies the fault when it is the one.
bool FaultProxyC::HandleUnit(SideC& to, Direction direction, const uint8_t* data, int length, int code, int port) {
    const long offset = (direction == TO_SERVER ? client_ : server_)->offset;
    // Recorded before any fault is applied, so the list also shows units that were swallowed or
    // replaced.
    Record(direction, code, port, length, offset);
    // A stalled relay keeps reading and discarding, so both connections stay open.
    if (stalled_) return true;
    if (garbage_ && direction == fault_.direction) return SendNoise(to.fd, length);
    if (!Matches(direction, code, port, length, offset)) return SendAll(to.fd, data, length);
    fired_ = true;
    switch (fault_.action) {
        case DROP:
        case RESET:
            CloseBoth(fault_.action == RESET);
            return false;
        case CUT:
            // Half is rounded down: of a 9-byte unit, 4 bytes get through before the close.
            SendAll(to.fd, data, length / 2);
            CloseBoth(false);
            return false;
        case GARBAGE:
            garbage_ = true;
            return SendNoise(to.fd, length);
        case STALL:
            stalled_ = true;
            return true;
        case DUPLICATE:
            return SendAll(to.fd, data, length) && SendAll(to.fd, data, length);
        case RELAY:
            break;
    }
    return SendAll(to.fd, data, length);
}

bool FaultProxyC::Matches(Direction direction, int code, int port, int length, long offset) {
    const long payloadStart = payload_[direction];
    const bool portData = code == kCodeData && port == fault_.port;
    // Counted before the early returns, so the stream position stays right whatever the trigger's
    // state. With portOffset 10, a first frame of length 13 carries bytes 0 to 7 and passes; the
    // second carries 8 to 15 and matches.
    if (portData) payload_[direction] += length - kDataHeader;
    if (fired_ || fault_.action == RELAY) return false;
    if (armed_) {
        const Direction next = fault_.then == NEXT_SAME ? fault_.direction : Direction(1 - fault_.direction);
        return direction == next && portData;
    }
    if (direction != fault_.direction) return false;
    if (raw_) return offset == fault_.offset;
    if (fault_.portOffset >= 0) {
        if (!portData || fault_.portOffset < payloadStart || fault_.portOffset >= payload_[direction]) return false;
    } else if ((fault_.code >= 0 && code != fault_.code) || (fault_.port >= 0 && port != fault_.port) ||
               length < fault_.minLength || ++matched_ != fault_.count) {
        return false;
    }
    // With THIS the frame itself fires. Otherwise it is relayed untouched and the armed flag makes
    // a later DATA frame of the port fire.
    armed_ = fault_.then != THIS;
    return !armed_;
}

// The link port a frame belongs to, following the client's channel ids
// through CONNECT_REQ and CONNECT_CONF; -1 when not known.
int FaultProxyC::PortOf(Direction direction, const uint8_t* frame, int length, int code) {
    const bool toServer = direction == TO_SERVER;
    if (code == kCodeConnectReq && length >= 4) {
        // The port is two bytes, high one first: 0x01 0x02 is 258. It is kept under the client's
        // channel id until the answer comes.
        const int port = (frame[1] << 8) | frame[2];
        pending_[frame[3]] = port;
        return port;
    }
    if (code == kCodeConnectConf && length >= 4) {
        const int port = pending_[frame[2]];
        // Only an answer with zero in this byte enters the channel in the table. Other answers
        // still report the port that was asked for.
        if (frame[1] == 0) channelPort_[frame[2]] = port;
        return port;
    }
    const bool addressed = code == kCodeCloseReq || code == kCodeData || code == kCodeDataConf;
    if (!addressed || length < 3) return -1;
    // These frames carry an id for each end; the client's is byte 2 on the way to the server and
    // byte 1 on the way back.
    return channelPort_[toServer ? frame[2] : frame[1]];
}

void FaultProxyC::Record(Direction direction, int code, int port, int length, long offset) {
    std::lock_guard<std::mutex> guard(unitsLock_);
    units_.push_back({direction, code, port, length, offset, NowMs() - startMs_});
}

void FaultProxyC::CloseBoth(bool abortive) {
    for (SideC* side : {client_, server_}) {
        if (side == nullptr || side->fd < 0) continue;
        if (abortive) {
            // Lingering for zero seconds makes close send a reset and drop unsent data.
            const linger option{1, 0};
            setsockopt(side->fd, SOL_SOCKET, SO_LINGER, &option, sizeof option);
        }
        close(side->fd);
        // Marks the side as closed, so a second call cannot close a descriptor number that has
        // since been reused.
        side->fd = -1;
    }
}
