/*
 * Drives one TCP connection as a state machine on its own thread. Run waits on the wait set,
 * Dispatch turns the signalled key into an event, and RunEvent looks up the action and next state
 * in kTable. Received bytes pass through IncomingData and Deliver to the channels; outgoing
 * packets pass from the packet queue through MovePackets and SendBuffered to the socket, and their
 * handles are confirmed afterwards. runnerLock_ covers the table and the buffers, also for
 * callers' threads, while sendGate_ decides whether Send may accept data.
 */
#include "net/transport/TCPConnectionClass.h"

#include <algorithm>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <thread>

#include "foundation/PollWait.h"
#include "foundation/Trace.h"
#include "net/transport/ChannelBaseClass.h"
#include "net/transport/DeferredStepsC.h"
#include "net/transport/IPErrors.h"
#include "net/transport/PacketC.h"
#include "net/transport/SocketClass.h"
#include "net/transport/TCPSocketClass.h"
#include "net/transport/WinSockClass.h"

namespace {

constexpr unsigned kTcpTrace = 0x4;
constexpr unsigned kStatTrace = 0x1;
constexpr uint32_t kMaskRead = SocketClass::SOCK_EV_READABLE;
constexpr uint32_t kMaskWrite = SocketClass::SOCK_EV_WRITABLE;
constexpr uint32_t kMaskError = SocketClass::SOCK_EV_ERROR;
constexpr uint32_t kIgnoreLimit = 1000;
constexpr int kChannelWaitMs = 5000;
constexpr uint32_t kPiece = PacketC::kMaxPayload;

// Key offsets from the connection's own key.
constexpr uintptr_t kInternalKey = 3;
// Dispatch uses offset 1 for commands and offset 2 for the packet queue, so the offsets here start
// at 3. They must stay distinct, as the key is all that tells the sources apart.
constexpr uintptr_t kSocketKey = 4;
constexpr uintptr_t kWriteSpaceKey = 5;
constexpr uintptr_t kCloseTimerKey = 6;

// Empty text is not a number. A port that fails this test is passed on by StartConnect as a name.
bool AllDigits(const char* text) {
    if (*text == '\0') return false;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') return false;
    }
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

TCPConnectionClass::TCPConnectionClass(WinSockClass& winSock, uintptr_t id)
    : CommunicationBaseAsynchClass(id, true),
      winSock_(winSock),
      writeSpace_(id + kWriteSpaceKey),
      internalEvents_(id + kInternalKey),
      id_(id) {
    Init();
    StartThread();
}

// Wraps a connection that is already established, so it starts online and no COMM_CONNECT is
// reported. The socket belongs to this object from here on and is deleted by it.
TCPConnectionClass::TCPConnectionClass(WinSockClass& winSock, uintptr_t id, TCPSocketClass* socket,
                                       uint32_t peerAddress, uint16_t peerPort)
    : CommunicationBaseAsynchClass(id, true),
      winSock_(winSock),
      writeSpace_(id + kWriteSpaceKey),
      internalEvents_(id + kInternalKey),
      id_(id) {
    Init();
    state_ = TCP_CONN_ONLINE;
    readAllowed_ = true;
    peerAddress_ = peerAddress;
    peerPort_ = peerPort;
    dataSocket_ = socket;
    if (dataSocket_) {
        WaitSet().Add(dataSocket_);
        ApplyMask(kMaskRead | kMaskError);
    }
    // No event has passed through RunEvent yet, so the gate for Send is opened by hand.
    UpdateSendGate();
    StartThread();
}

void TCPConnectionClass::Init() {
    // The buffer size follows the datagram limit up to kBufferSize but does not fall below one
    // piece. With less room than a piece, MovePackets could not take a packet even with an empty
    // buffer.
    const uint32_t size = std::max<uint32_t>(kPiece, std::min<uint32_t>(kBufferSize, winSock_.GetMaxDatagram()));
    receiveBuffer_.assign(size, 0);
    sendBuffer_.assign(size, 0);
    WaitSet().Add(&internalEvents_);
    WaitSet().Add(&writeSpace_);
}

void TCPConnectionClass::StartThread() {
    // Set before the thread starts, because Run leaves its loop as soon as it finds this false.
    running_ = true;
    if (!Start()) running_ = false;
}

TCPConnectionClass::~TCPConnectionClass() {
    if (running_) {
        channelRegistered_.Post();  // a read waiting for a channel need not wait any longer
        PostInternal(TCP_INT_STOP_REQ);
        PostInternal(TCP_INT_STOP_REQ);
        // Four waits of half the close timeout add up to twice that timeout: with 10000 ms, four
        // waits of 5000 ms. Each one that runs out posts another stop request, and after them the
        // wait has no limit.
        const int slice = static_cast<int>(options_.closeTimeout / 2);
        bool ended = false;
        for (int i = 0; i < 4 && !ended; ++i) {
            ended = WaitForExit(slice) == 1;
            if (!ended) {
                DebugPrintLevel(1, "!!!!!\n\n\nTCP blocked on exit!\n!!!!!!!\n\n\n\n");
                PostInternal(TCP_INT_STOP_REQ);
            }
        }
    }
    WaitForExit(INFINITE);  // nothing it uses is freed while it runs
    TraceStatistics();
    if (dataSocket_) {
        // The set holds a plain pointer, so the socket is taken out before it is deleted.
        WaitSet().Remove(dataSocket_);
        delete dataSocket_;
        dataSocket_ = nullptr;
    }
    if (closeTimer_) WaitSet().Remove(closeTimer_.get());
    WaitSet().Remove(&internalEvents_);
    WaitSet().Remove(&writeSpace_);
}

void TCPConnectionClass::TraceStatistics() {
    DebugStreamC line(0, kStatTrace);
    line << "Current mask: " << mask_ << "\n";
    if (mask_ & kMaskRead) line << "SOCK_EV_READABLE";
    if (mask_ & kMaskWrite) line << " | SOCK_EV_WRITABLE";
    if (mask_ & kMaskError) line << " | SOCK_EV_ERROR";
    line << "\nWriteQueueActive? : " << (writeQueueActive_ ? "YES" : "NO") << "\n";
    line << "ReadAllowed:" << static_cast<unsigned>(readAllowed_) << "\n";
    line << "UnresponsedBytes: " << unresponsedBytes_ << "\n";
    line << "SubsequentIgnores:" << subsequentIgnores_ << "\n";
    line << "WriteQueue.Count:" << (PacketQueue() ? PacketQueue()->Count() : 0) << "\n";
    CriticalSectionGuardC guard(confQueue_.Lock());
    line << "SocketConfQueue.Count:" << confQueue_.Count() << "\n";
    line.Flush();
}

// ---- Caller-side slots -------------------------------------------------------

bool TCPConnectionClass::SetOptions(const void* options) {
    if (!options) return false;
    const auto* given = static_cast<const TCPConnectionOptionsC*>(options);
    // options must point to a TCPConnectionOptionsC. A write limit below 1 is refused and leaves
    // the present options unchanged.
    if (given->maxQueuedWrites < 1) return false;
    CriticalSectionGuardC guard(runnerLock_);
    options_ = *given;
    return true;
}

bool TCPConnectionClass::GetOptions(void* options) {
    if (!options) return false;
    CriticalSectionGuardC guard(runnerLock_);
    *static_cast<TCPConnectionOptionsC*>(options) = options_;
    return true;
}

// Splits the text at the first comma into a host and one word for the port, and ignores whatever
// follows that word. From "alpha, 80 x" come a host of 5 characters and the port "80". The result
// tells only whether the command was queued; the outcome arrives as a report.
bool TCPConnectionClass::Connect(const char* address) {
    const char* text = address ? address : "";
    const char* comma = std::strchr(text, ',');
    if (!comma) return false;
    const size_t hostLength = static_cast<size_t>(comma - text);
    const char* word = comma + 1;
    while (IsBlank(*word)) ++word;
    size_t portLength = 0;
    while (word[portLength] && !IsBlank(word[portLength])) ++portLength;
    if (portLength == 0 || portLength >= sizeof port_ || hostLength > kMaxAddress) return false;
    char port[sizeof port_] = {};
    std::memcpy(port, word, portLength);
    if (AllDigits(port)) {
        // More than five digits become 0 and are refused, so 00080 gives 80 but 000080 fails.
        // 65536 has five digits and fails the range test.
        const unsigned long number = portLength <= 5 ? std::strtoul(port, nullptr, 10) : 0;
        if (number < 1 || number > 65535) return false;  // never connect to another port than the one named
    }
    char host[kMaxAddress + 1] = {};
    std::memcpy(host, text, hostLength);
    {
        CriticalSectionGuardC guard(runnerLock_);
        // Stored before the command is queued, because StartConnect reads port_ on the
        // connection's thread.
        std::memcpy(port_, port, sizeof port_);
        closing_ = false;
    }
    return running_ && CommunicationBaseAsynchClass::Connect(host);
}

bool TCPConnectionClass::Disconnect() { return running_ && CommunicationBaseAsynchClass::Disconnect(); }

bool TCPConnectionClass::Close() { return running_ && CommunicationBaseAsynchClass::Close(); }

bool TCPConnectionClass::Listen() {
    {
        CriticalSectionGuardC guard(runnerLock_);
        if (state_ != TCP_CONN_IDLE || !running_) return false;
        closing_ = false;
        // A post left from an earlier listen would end the wait below before this attempt has run.
        listenDone_.Clear();
    }
    if (!QueueCommand(COMM_CMD_LISTEN)) return false;
    // StartListen posts this on success and on failure. It runs on the connection's thread, so a
    // call made from that thread would wait for itself.
    listenDone_.Wait(INFINITE);
    listenDone_.Clear();
    CriticalSectionGuardC guard(runnerLock_);  // the table has set the state by now
    const uint32_t error = lastSocketError_;
    return error == IP_ERR_NONE || error == IP_ERR_WOULDBLOCK;
}

bool TCPConnectionClass::Accept(CommunicationBaseClass** newConnection, uintptr_t key) {
    CriticalSectionGuardC guard(runnerLock_);
    if (state_ != TCP_CONN_ACCEPTING || !dataSocket_ || !newConnection) return false;
    uint32_t address = 0;
    uint16_t port = 0;
    TCPSocketClass* accepted = dataSocket_->Accept(key + kSocketKey, address, port);
    if (!accepted) {
        reason_ = TCP_REASON_SOCKET_ERROR;
        lastSocketError_ = dataSocket_->GetLastError();
        PostInternal(TCP_SOCKET_ERROR_EV);
        return false;
    }
    *newConnection = new TCPConnectionClass(winSock_, key, accepted, address, port);
    // CallIndication had reduced the mask to errors; reading is wanted again so that the next
    // incoming call is noticed.
    ApplyMask(kMaskRead | kMaskError);
    state_ = TCP_CONN_LISTENING;
    return true;
}

bool TCPConnectionClass::RegisterChannel(ChannelBaseClass* channel) {
    bool first = false;
    {
        CriticalSectionGuardC guard(Lock());
        if (!CommunicationBaseClass::RegisterChannel(channel)) return false;
        first = ChannelCount() == 1;
        // Posted without taking runnerLock_, because IncomingData waits for this event while
        // RunEvent holds that lock.
        if (first && state_ == TCP_CONN_ONLINE) channelRegistered_.Post();
    }
    // Called once Lock() is released, as ReceiveResponse may have to wait for runnerLock_.
    if (first) ReceiveResponse(1);  // bytes held back for want of a channel go to it now
    return true;
}

StringC TCPConnectionClass::GetName() { return StringC("TCPConnectionClass"); }

int32_t TCPConnectionClass::Send(const uint8_t* data, uint32_t length, uint32_t handle, uint32_t extra,
                                 ChannelBaseClass*, uint8_t* busy) {
    if (busy) *busy = 0;
    if (!data && length > 0) return 0;
    // Held from the test of sendOpen_ until the last piece is queued. DisconnectSocket clears the
    // queue under the same lock, so no piece can slip in after the clear.
    CriticalSectionGuardC gate(sendGate_);
    if (!sendOpen_) {
        // Data given while connecting would be dropped by the table, so it is refused here.
        reason_ = TCP_REASON_SOCKET_ERROR;
        DebugPrintLevel(1, "Send in invalid state: %s\n", TCPStateName(state_));
        return 0;
    }
    PacketEventQueueC* queue = PacketQueue();
    // Bit 0 of extra bypasses the limit. The comparison is strict: with a limit of 8, a call is
    // accepted while 8 packets are queued and refused at 9, and one accepted call may add several
    // pieces.
    if (!(extra & 1) && queue->Count() > static_cast<int>(options_.maxQueuedWrites)) {
        reason_ = TCP_REASON_QUEUE_FULL;
        if (busy) *busy = 1;
        return 0;
    }
    if (SendAtOnce(data, length, handle)) return 1;
    int32_t result = 0;
    for (uint32_t offset = 0; offset < length; offset += kPiece) {
        const uint32_t size = std::min(kPiece, length - offset);
        // Only the last piece carries the handle, so one confirmation stands for the whole call.
        // Two full pieces and a remainder sent with handle 7 are queued with 0, 0 and 7. With
        // length 0 nothing is queued and the result is 0.
        const uint32_t pieceHandle = offset + size == length ? handle : 0;
        DebugPrintLevelMask(3, kTcpTrace, "SE: %u sub len: %u\n", pieceHandle, size);
        result = queue->Put(PacketC(data + offset, size, pieceHandle, 0, extra)) ? 1 : 0;
        if (!result) DebugPrintLevel(1, "------------ TCPConnectionClass: PUT FAILED!!! ---------------\n");
    }
    // With the queue out of the wait set, a new packet alone would not be noticed, so the thread
    // is woken through writeSpace_.
    if ((extra & 1) && !writeQueueActive_) writeSpace_.Post();
    return result;
}

// With nothing queued or unsent before them, bytes that fit the send buffer
// go to the socket on the caller's thread, as the thread's flush would send
// them, and their handle is confirmed at once when the socket is writable
// after, as at the thread's next writability. Only when the thread is not
// running the table (the runner lock is free): a sender never waits for it.
bool TCPConnectionClass::SendAtOnce(const uint8_t* data, uint32_t length, uint32_t handle) {
    // Send holds sendGate_ here, while RunEvent takes runnerLock_ first and sendGate_ second.
    // Waiting for runnerLock_ in this order could deadlock, so it is only tried.
    if (length == 0 || length > sendBuffer_.size() || !runnerLock_.TryEnter()) return false;
    const bool idle = state_ == TCP_CONN_ONLINE && !closing_ && dataSocket_ && writeQueueActive_ && sendUsed_ == 0 &&
                      PacketQueue()->Count() == 0 && ConfirmationsPending() == 0;
    if (idle) {
        for (uint32_t offset = 0; offset < length; offset += kPiece) {
            const uint32_t size = std::min(kPiece, length - offset);
            DebugPrintLevelMask(3, kTcpTrace, "SE: %u sub len: %u\n", offset + size == length ? handle : 0, size);
        }
        std::memcpy(sendBuffer_.data(), data, length);
        sendUsed_ = length;
        if (handle != 0) {
            CriticalSectionGuardC guard(confQueue_.Lock());
            // Queued before the send so that ConfirmSent below can find it.
            confQueue_.Add(handle);
        }
        SendBuffered();
        // If bytes remain or the socket is not writable, the handle stays queued. SetSocketMask
        // then asks for writability, and Writable confirms it later on the thread.
        if (sendUsed_ == 0 && dataSocket_->ReadyNow(kMaskWrite) == kMaskWrite) ConfirmSent();
        SetSocketMask();
    }
    runnerLock_.Leave();
    // True means that the bytes were taken over, even if the socket has accepted none yet; the
    // rest waits in the send buffer.
    return idle;
}

int32_t TCPConnectionClass::EndOfTransfer(uint32_t) {
    CriticalSectionGuardC guard(runnerLock_);
    // Leaves only errors watched, so reading and writing pause until another mask is applied.
    if (dataSocket_) ApplyMask(kMaskError);
    return 1;
}

// A channel took data: the event runs on the caller's thread when the thread
// is not running the table, else the thread runs it. Mostly it changes
// nothing, and the thread is then not woken for it.
// A channel that confirms while it takes the data (on this thread, inside
// Deliver) gets the event queued behind the delivery.
int32_t TCPConnectionClass::ReceiveResponse(uint32_t) {
    if (!runnerLock_.TryEnter()) {
        // Another thread is in the middle of a step. Waiting for it to finish keeps dataSocket_
        // from being deleted between the test and the post.
        CriticalSectionGuardC guard(runnerLock_);
        if (dataSocket_) PostInternal(TCP_RECEIVE_RESPONSE_EV);
        return 1;
    }
    // runnerLock_ is re-entrant, so a channel calling from inside Deliver gets this far. Running
    // the event now would shift receiveBuffer_ while it is still being delivered.
    if (dataSocket_ && delivering_) PostInternal(TCP_RECEIVE_RESPONSE_EV);
    else if (dataSocket_) RunEvent(TCP_RECEIVE_RESPONSE_EV);
    runnerLock_.Leave();
    return 1;
}

bool TCPConnectionClass::GetConnectionInfo(TCPConnectionInfoC* out) {
    CriticalSectionGuardC guard(runnerLock_);
    if (!dataSocket_ || !out) return false;
    out->localAddress = dataSocket_->GetLocalAddress();
    out->localPort = dataSocket_->GetLocalPort();
    out->peerAddress = dataSocket_->GetPeerAddress();
    return true;
}

// ---- Thread ------------------------------------------------------------------

void TCPConnectionClass::Run() {
    // ApplyMask compares against this to tell whether the waiting thread has to be woken.
    runThread_ = std::this_thread::get_id();
    waitDeadlineSet_ = false;
    while (running_) {
        const int result = WaitSet().Wait(WaitMs());
        DeferredStepsC ownersSteps;  // run when this step is over
        if (result == 2) {
            // Cleared first so that one deadline gives one timeout event.
            waitDeadlineSet_ = false;
            RunEvent(TCP_TIMEOUT_EV);
        } else if (result == 3) {
            Dispatch(WaitSet().GetSignaled());
        } else {
            DebugPrintLevel(1, "TCPConnectionClass: wait failed (%d)\n", result);
            // A wait that keeps failing would otherwise spin at full speed.
            std::this_thread::sleep_for(std::chrono::milliseconds(kBackOffMs));
        }
    }
}

// Milliseconds to the connect deadline, INFINITE when none is set.
int TCPConnectionClass::WaitMs() const {
    if (!waitDeadlineSet_) return INFINITE;
    // Rounded up so that the wait does not end before the deadline: 0.4 ms left gives 1, not 0. A
    // deadline already passed gives 0.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(waitDeadline_ - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
}

void TCPConnectionClass::Dispatch(uintptr_t key) {
    const uintptr_t own = Key();
    if (key == own + 1) {
        RunCommand();
    } else if (dataSocket_ && key == dataSocket_->GetKey()) {
        RunSocketReadiness();
    } else if (key == own + kInternalKey) {
        // TCP_EVENT_COUNT lies one past the real events, and RunEvent ignores it. It serves here
        // as "no event" and is also what ApplyMask posts just to wake the thread.
        uint32_t event = TCP_EVENT_COUNT;
        if (internalEvents_.Get(event)) {
            RunEvent(event);
        } else {
            DebugPrintLevel(1, "Internal event reported but queue is empty\n");
        }
    } else if (key == own + 2) {
        RunEvent(TCP_COMMAND_SEND_EV);
    } else if (key == own + kWriteSpaceKey) {
        RunEvent(TCP_ENABLE_WRITE_QUEUE_EV);
    } else if (closeTimer_ && key == closeTimer_->GetKey()) {
        RunCloseTimer();
    } else {
        DebugPrintLevel(1, "TCPConnectionClass: unserviced event source: %" PRIuPTR "\n", key);
    }
}

void TCPConnectionClass::RunCommand() {
    uint32_t command = 0;
    if (!TakeCommand(&command)) return;
    switch (command) {
        case COMM_CMD_CONNECT:
            RunEvent(TCP_COMMAND_CONNECT_EV);
            break;
        case COMM_CMD_LISTEN:
            RunEvent(TCP_COMMAND_LISTEN_EV);
            break;
        case COMM_CMD_DISCONNECT:
            RunEvent(TCP_COMMAND_ACCEPT_EV);
            break;
        case COMM_CMD_CLOSE: {
            // Held across the test and the event, so that SendAtOnce on another thread cannot add
            // data between them.
            CriticalSectionGuardC guard(runnerLock_);
            if (Drained()) {
                RunEvent(TCP_COMMAND_DISCONNECT_EV);
            } else {
                // Disconnect once the data has left, or when the close timer fires.
                closing_ = true;
                // FlushAction sees closing_ and goes through FinishClosing; the timer bounds the
                // wait if the peer stops taking data.
                StartCloseTimer();
            }
            break;
        }
        default:
            // Refused like a command out of state, so that a caller waiting for the outcome gets one.
            DebugPrintLevel(1, "Unknown command\n");
            reason_ = TCP_REASON_REFUSED;
            QueueCommEvent(COMM_DISCONECTED, 0);
            break;
    }
}

void TCPConnectionClass::RunSocketReadiness() {
    uint32_t event = TCP_EVENT_COUNT;
    switch (dataSocket_->TakeReady()) {
        case kMaskRead:
            event = TCP_SOCKET_READABLE_EV;
            break;
        case kMaskWrite:
            event = TCP_SOCKET_WRITABLE_EV;
            // A failed connect also makes the socket writable, so its error decides between
            // success and failure.
            if (state_ == TCP_CONN_CONNECTING && dataSocket_->GetSocketError() != IP_ERR_NONE) {
                DebugPrintLevelMask(1, kTcpTrace, "EV_WRITABLE mapped to error\n");
                event = TCP_SOCKET_ERROR_EV;
            }
            break;
        case kMaskError:
            event = TCP_SOCKET_ERROR_EV;
            break;
        default:
            break;
    }
    RunEvent(event);
    // Events posted by the action are handled before the next wait, so a send error is not left
    // behind further socket readiness.
    if (state_ != TCP_CONN_IDLE) RunInternalEvents();
}

void TCPConnectionClass::RunInternalEvents() {
    uint32_t event = TCP_EVENT_COUNT;
    while (internalEvents_.Get(event)) RunEvent(event);
}

void TCPConnectionClass::RunCloseTimer() {
    closeTimer_->Stop();
    CriticalSectionGuardC guard(runnerLock_);
    // A stop ends the thread; a deferred close only disconnects.
    RunEvent(stopAfterFlush_ ? TCP_INT_STOP_REQ : TCP_COMMAND_DISCONNECT_EV);
}

// Runs one event to its end under runnerLock_, which some callers already hold. The row is chosen
// by the state before the action, and the new state is set after it. Events posted by an action
// therefore meet the new state when they are taken from the queue.
void TCPConnectionClass::RunEvent(uint32_t event) {
    CriticalSectionGuardC guard(runnerLock_);
    const uint32_t state = state_;
    if (state >= TCP_STATE_COUNT || event >= TCP_EVENT_COUNT) return;
    event_ = event;
    DebugPrintLevelMask(3, kTcpTrace, "%" PRIuPTR " - %s : %s\n", id_, TCPStateName(state), TCPEventName(event));
    const TransitionC& transition = kTable[event][state];
    (this->*transition.action)();
    if (transition.next != SAME) state_ = transition.next;
    UpdateSendGate();
    // Published after the state and the gate are set, so an owner that answers COMM_CONNECT by
    // sending finds the gate open.
    PublishReports();
    DebugPrintLevelMask(3, kTcpTrace, "%s\n", TCPStateName(state_));
    if (transition.action != &TCPConnectionClass::Ignore) {
        // Any other action restarts the count. At the 1000th ignored event in a row, the equality
        // posts one stop request rather than one for each event that follows.
        subsequentIgnores_ = 0;
    } else if (++subsequentIgnores_ == kIgnoreLimit) {
        DebugPrintLevel(1, "TCP: infinite loop: %s %s\n", TCPStateName(state), TCPEventName(event));
        PostInternal(TCP_INT_STOP_REQ);
    }
}

void TCPConnectionClass::PostInternal(uint32_t event) {
    if (!internalEvents_.Put(event)) DebugPrintLevel(1, "!!!!!!!!!!!! InternalEvent failed !!!!!!!!!!!!!!!\n");
}

// Holds a report until the transition is complete. Reports beyond the size of the array are
// dropped.
void TCPConnectionClass::Report(uint32_t code) {
    if (reportCount_ < static_cast<int>(std::size(reports_))) reports_[reportCount_++] = code;
}

void TCPConnectionClass::PublishReports() {
    for (int i = 0; i < reportCount_; ++i) QueueCommEvent(reports_[i], 0);
    reportCount_ = 0;
}

// ---- Actions -----------------------------------------------------------------

void TCPConnectionClass::Ignore() {
    DebugPrintLevelMask(2, kTcpTrace, "%" PRIuPTR " - %s : %s: IGNORED\n", id_, TCPStateName(state_),
                        TCPEventName(event_));
    DebugPrintLevelMask(2, kTcpTrace, "Socket: %p\n", static_cast<void*>(dataSocket_));
}

void TCPConnectionClass::StartConnect() {
    const StringC host = ConnectAddress();
    uint32_t error = IP_ERR_NONE;
    // A numeric port has its host resolved here and connects by address; a named port is handed to
    // the socket together with the host text.
    if (AllDigits(port_)) {
        const auto port = static_cast<uint16_t>(std::strtoul(port_, nullptr, 10));
        const uint32_t address = winSock_.ResolveAddress(host.CStr(), &error);
        if (address != WinSockClass::kNoAddress) {
            dataSocket_ = new TCPSocketClass(id_ + kSocketKey, winSock_, port, address, 0);
        } else if (error == IP_ERR_NONE) {
            // A lookup that gives neither an address nor an error must not pass as a start below.
            error = IP_ERR_ADDRNOTAVAIL;
        }
    } else {
        dataSocket_ = new TCPSocketClass(id_ + kSocketKey, winSock_, port_, host.CStr(), 0);
    }
    if (dataSocket_) error = dataSocket_->GetLastError();
    lastSocketError_ = error;
    const bool started = error == IP_ERR_NONE || error == IP_ERR_WOULDBLOCK;
    if (started && WaitSet().Add(dataSocket_) == 0) {
        // The end of a connect attempt shows as writability, so reading is not asked for yet.
        ApplyMask(kMaskWrite | kMaskError);
        waitDeadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(connectTimeout_);
        waitDeadlineSet_ = true;
    } else {
        // Posted, not handled here, so that the failure is looked up in the state this event leads
        // to. The socket stays in dataSocket_ for SocketError to question and delete.
        PostInternal(TCP_SOCKET_ERROR_EV);
    }
}

void TCPConnectionClass::StartListen() {
    dataSocket_ = new TCPSocketClass(id_ + kSocketKey, winSock_, static_cast<uint16_t>(options_.listenPort));
    const uint32_t error = dataSocket_->GetLastError();
    lastSocketError_ = error;
    if ((error == IP_ERR_NONE || error == IP_ERR_WOULDBLOCK) && WaitSet().Add(dataSocket_) == 0) {
        ApplyMask(kMaskRead | kMaskError);
    } else {
        delete dataSocket_;
        // With no socket left, SocketFailure falls back on the lastSocketError_ saved above.
        dataSocket_ = nullptr;
        PostInternal(TCP_SOCKET_ERROR_EV);
    }
    listenDone_.Post();
}

void TCPConnectionClass::Connected() {
    waitDeadlineSet_ = false;
    // The write bit is dropped because an idle connection is nearly always writable and would keep
    // waking the thread.
    ApplyMask(kMaskRead | kMaskError);
    readAllowed_ = true;
    unresponsedBytes_ = 0;
    receivePending_ = 0;
    Report(COMM_CONNECT);
}

void TCPConnectionClass::SocketError() {
    reason_ = TCP_REASON_SOCKET_ERROR;
    // The error is fetched before DisconnectSocket deletes the socket that holds it.
    lastSocketError_ = SocketFailure();
    waitDeadlineSet_ = false;
    DisconnectSocket(true);
    if (stopAfterFlush_) {
        // During a stop the report is left to StopAction, which the posted request leads to.
        PostInternal(TCP_INT_STOP_REQ);
    } else {
        Report(COMM_DISCONECTED);
    }
}

// The socket's error; the error of a socket that never got going; what is known without one.
uint32_t TCPConnectionClass::SocketFailure() {
    if (!dataSocket_) return lastSocketError_;
    if (dataSocket_->Handle() >= 0) {
        const uint32_t error = dataSocket_->GetSocketError();
        if (error != IP_ERR_NONE) return error;
    }
    const uint32_t error = dataSocket_->GetLastError();
    // Would-block only says that a call is pending, so it counts as no error.
    return error == IP_ERR_WOULDBLOCK ? IP_ERR_NONE : error;
}

void TCPConnectionClass::ConnectTimeout() {
    reason_ = TCP_REASON_CONNECT_TIMEOUT;
    DisconnectSocket(true);
    Report(COMM_DISCONECTED);
}

void TCPConnectionClass::DisconnectCmd() {
    DisconnectSocket(true);
    reason_ = TCP_REASON_DISCONNECTED;
    Report(COMM_DISCONECTED);
}

void TCPConnectionClass::RefuseCmd() {
    reason_ = TCP_REASON_REFUSED;
    Report(COMM_DISCONECTED);
}

void TCPConnectionClass::DropSend() {
    PacketC dropped;
    // Taking the packet keeps data that was queued in a state that cannot send from going out
    // later.
    if (PacketQueue()->Get(&dropped)) DebugPrintLevelMask(2, kTcpTrace, "SEND COMMAND IGNORED !!!!!\n");
}

void TCPConnectionClass::StopAction() {
    // Run leaves its loop once this step is over. The channels are not sent PostClosed in this
    // case, but the owner still gets a report.
    running_ = false;
    DisconnectSocket(false);
    Report(COMM_DISCONECTED);
    DebugStreamC line(0, kStatTrace);
    line << "\n\nSOCKET: total received: " << static_cast<unsigned>(totalReceived_) << "\n";
    line << "\n\nSOCKET: total sent:     " << static_cast<unsigned>(totalSent_) << "\n";
    line.Flush();
}

// With nothing left to send or confirm, the request is posted again and meets the state this event
// leads to. Otherwise the stop waits for FinishClosing or the close timer, and stopAfterFlush_
// tells both that the thread is to end.
void TCPConnectionClass::StopOnline() {
    if (Drained()) {
        PostInternal(TCP_INT_STOP_REQ);
        return;
    }
    closing_ = true;
    stopAfterFlush_ = true;
    StartCloseTimer();
}

void TCPConnectionClass::ResetWriteSpace() { writeSpace_.Clear(); }

void TCPConnectionClass::WriteQueueOn() {
    // Removed before it is added, so that the queue is in the set once even if it was being
    // watched already.
    WaitSet().Remove(PacketQueue());
    WaitSet().Add(PacketQueue());
    writeQueueActive_ = true;
    DebugPrintLevelMask(3, kStatTrace, "TCP WQ ON (EXP)\n");
    writeSpace_.Clear();
}

void TCPConnectionClass::IncomingData() {
    if (readAllowed_) {
        if (ChannelCount() == 0) {
            // Waits up to 5 seconds for the first channel, with runnerLock_ held by RunEvent. Data
            // that arrives with no channel registered would have nowhere to go.
            channelRegistered_.Wait(kChannelWaitMs);
            channelRegistered_.Clear();
        }
        if (receivePending_ > 0) Deliver(receivePending_);
    }
    // Bytes a channel could not take yet are delivered before anything more
    // is read, so a close read behind them cannot overtake them.
    if (!readAllowed_ || receivePending_ > 0) {
        // Without readAllowed_ the mask leaves reading out; the unread data would otherwise signal
        // the socket over and over.
        SetSocketMask();
        return;
    }
    // Nothing is pending at this point, so the whole buffer can be overwritten from its start.
    const int n = dataSocket_->Receive(receiveBuffer_.data(), static_cast<int>(receiveBuffer_.size()), false);
    if (n > 0) {
        totalReceived_ += static_cast<uint32_t>(n);
        receivePending_ = static_cast<uint32_t>(n);
        Deliver(receivePending_);
        // Packets that the channels queued while taking the data go out in this same step.
        FlushAction();
        return;
    }
    DebugPrintLevelMask(1, kTcpTrace, "%" PRIuPTR " TCPConnectionClass::IncomingData Receive returned 0\n", id_);
    const uint32_t error = dataSocket_->GetLastError();
    if (error == IP_ERR_WOULDBLOCK) return;
    // A closed peer, which reads as 0 bytes with no error, takes this path too. The end of the
    // stream stays readable, so reading is dropped from the mask before the event is handled.
    ApplyMask(kMaskError);
    DebugPrintLevelMask(1, kTcpTrace, "%" PRIuPTR " TCPConnectionClass::IncomingData socket error code %s\n", id_,
                        IPErrorName(error));
    PostInternal(TCP_SOCKET_ERROR_EV);
}

void TCPConnectionClass::Deliver(uint32_t length) {
    delivering_ = true;
    // The count taken is capped at length so that the subtraction below cannot wrap. With 1000
    // bytes pending and 600 taken, the last 400 move to the front and reading is held until a
    // channel responds.
    const uint32_t taken = std::min(length, BroadcastData(receiveBuffer_.data(), length, receiveHandle_, 0));
    delivering_ = false;
    receivePending_ -= taken;
    if (receivePending_ > 0) {
        std::memmove(receiveBuffer_.data(), receiveBuffer_.data() + taken, receivePending_);
        // The channels are full; they ask for more with ReceiveResponse.
        readAllowed_ = false;
    }
    // Handle 0 is skipped: 0xFFFFFFFF is followed by 1.
    if (++receiveHandle_ == 0) receiveHandle_ = 1;
}

void TCPConnectionClass::ReceiveResponseAction() {
    if (receivePending_ == 0 && readAllowed_) {
        SetSocketMask();
        return;
    }
    // Set before delivering, because Deliver turns it off again when the channels still cannot
    // take everything; the mask below then leaves reading out.
    readAllowed_ = true;
    if (receivePending_ > 0) Deliver(receivePending_);
    SetSocketMask();
}

void TCPConnectionClass::FlushAction() {
    MovePackets();
    if (sendUsed_ > 0) SendBuffered();
    if (closing_) {
        FinishClosing();
        return;
    }
    // The mask comes first because WriteQueueOff tests its write bit.
    SetSocketMask();
    WriteQueueOff("TCP WQ OFF 2\n");
}

void TCPConnectionClass::MovePackets() {
    PacketEventQueueC* queue = PacketQueue();
    PacketC packet;
    // Any packet fits while a whole piece does.
    while (sendBuffer_.size() - sendUsed_ >= kPiece && queue->Get(&packet)) {
        if (packet.Length() > 0) std::memcpy(sendBuffer_.data() + sendUsed_, packet.Data(), packet.Length());
        sendUsed_ += packet.Length();
        if (packet.Handle() != 0) {
            CriticalSectionGuardC guard(confQueue_.Lock());
            confQueue_.Add(packet.Handle());
        }
    }
    // Packets that do not fit would keep waking the thread, so the queue leaves the wait set.
    // Writable puts it back once the socket takes data again.
    if (queue->Count() > 0 && writeQueueActive_) {
        WaitSet().Remove(queue);
        writeQueueActive_ = false;
        DebugPrintLevelMask(3, kStatTrace, "TCP WQ OFF 1\n");
    }
}

void TCPConnectionClass::SendBuffered() {
    const uint32_t used = sendUsed_;
    const int n = dataSocket_ ? dataSocket_->Send(sendBuffer_.data(), static_cast<int>(used), false) : 0;
    totalSent_ += static_cast<uint32_t>(n);
    sendUsed_ = used - static_cast<uint32_t>(n);
    // A partial send moves the rest to the front: with 1000 bytes buffered and 600 sent, 400
    // remain from offset 0.
    if (sendUsed_ > 0 && n > 0) std::memmove(sendBuffer_.data(), sendBuffer_.data() + n, sendUsed_);
    if (sendUsed_ == 0 || !dataSocket_) return;
    const uint32_t error = dataSocket_->GetLastError();
    if (error == IP_ERR_NONE || error == IP_ERR_WOULDBLOCK) return;
    // After a hard error the queued packets cannot leave through this socket. The disconnect
    // itself is posted, since this may be running on a sender's thread.
    PacketQueue()->Clear();
    PostInternal(TCP_SOCKET_ERROR_EV);
    DebugPrintLevelMask(1, kTcpTrace, "<<<<<<<<<<<<<<<<<<< %u %s >>>>>>>>>>>>>>>>>>>>>>\n", error, IPErrorName(error));
}

// A deferred close or stop: disconnect once nothing is left to send or confirm.
void TCPConnectionClass::FinishClosing() {
    if (!Drained()) {
        SetSocketMask();
        WriteQueueOff("TCP WQ OFF 2\n");
        return;
    }
    closing_ = false;  // done once, however often flushed before the event runs
    StopCloseTimer();
    // A stop disconnects right here and then asks the thread to end. A deferred close posts its
    // event instead, so that the table makes the change of state.
    if (stopAfterFlush_) {
        DisconnectCmd();
        PostInternal(TCP_INT_STOP_REQ);
    } else {
        PostInternal(TCP_COMMAND_DISCONNECT_EV);
    }
}

bool TCPConnectionClass::Drained() {
    CriticalSectionGuardC guard(confQueue_.Lock());
    // Data can be waiting in three places: the packet queue, the send buffer and the list of
    // unconfirmed handles. An unconfirmed handle alone is enough to hold back a close.
    return PacketQueue()->Count() == 0 && confQueue_.Count() == 0 && sendUsed_ == 0;
}

void TCPConnectionClass::WriteQueueOff(const char* trace) {
    const bool unsent = sendUsed_ > 0 || PacketQueue()->Count() > 0;
    // The write bit is required because Writable is what puts the queue back; without it the queue
    // could stay out of the set.
    if ((mask_ & kMaskWrite) && unsent && writeQueueActive_) {
        WaitSet().Remove(PacketQueue());
        writeQueueActive_ = false;
        DebugPrintLevelMask(3, kStatTrace, "%s", trace);
    }
}

void TCPConnectionClass::Writable() {
    if (!writeQueueActive_) {
        WaitSet().Add(PacketQueue());
        writeQueueActive_ = true;
        DebugPrintLevelMask(3, kStatTrace, "TCP WQ ON\n");
    }
    // Confirmed before the flush, so handles that the flush moves out of the packet queue wait for
    // the next writability.
    ConfirmSent();
    FlushAction();
}

// Every handle given to the socket, oldest first.
void TCPConnectionClass::ConfirmSent() {
    for (;;) {
        uint32_t handle = 0;
        {
            CriticalSectionGuardC guard(confQueue_.Lock());
            auto* oldest = confQueue_.Oldest();
            if (!oldest) break;
            // Copied before RemoveOldest destroys the node. The lock is released before the
            // broadcast, so the channels are not called with it held.
            handle = oldest->value;
            confQueue_.RemoveOldest();
        }
        DebugPrintLevelMask(3, kTcpTrace, "TCP: conf handle %u\n", handle);
        BroadcastDataConf(handle);
    }
}

int TCPConnectionClass::ConfirmationsPending() {
    CriticalSectionGuardC guard(confQueue_.Lock());
    return confQueue_.Count();
}

void TCPConnectionClass::CallIndication() {
    // A waiting call keeps the listener readable, so reading is dropped until Accept restores it;
    // otherwise the same call would be signalled again and again.
    ApplyMask(kMaskError);
    Report(COMM_CALL_IND);
}

void TCPConnectionClass::AcceptHere() {
    uint32_t address = 0;
    uint16_t port = 0;
    if (!dataSocket_->AcceptInPlace(address, port)) {
        reason_ = TCP_REASON_SOCKET_ERROR;
        lastSocketError_ = dataSocket_->GetLastError();
        PostInternal(TCP_SOCKET_ERROR_EV);
        return;
    }
    peerAddress_ = address;
    peerPort_ = port;
    // A fresh connection is normally writable at once, so the write bit brings a writable event at
    // the next wait.
    ApplyMask(kMaskRead | kMaskWrite | kMaskError);
}

// ---- Helpers -----------------------------------------------------------------

void TCPConnectionClass::DisconnectSocket(bool notify) {
    StopCloseTimer();
    if (dataSocket_) {
        {
            CriticalSectionGuardC gate(sendGate_);
            sendOpen_ = false;  // nothing queued after the clear
            PacketQueue()->Clear();
        }
        WaitSet().Remove(dataSocket_);
        // The low byte of the flags decides: 0x100 still closes gracefully, while 0x01 closes
        // abruptly.
        const bool graceful = (options_.flags & 0xFF) == 0;
        dataSocket_->SetGraceful(graceful);
        DebugPrintLevelMask(2, kTcpTrace, "TCP disconnect: %s\n", graceful ? "graceful" : "abrupt");
        delete dataSocket_;
        dataSocket_ = nullptr;
    }
    sendUsed_ = 0;
    receivePending_ = 0;
    {
        CriticalSectionGuardC guard(confQueue_.Lock());
        confQueue_.Clear();
    }
    // The packet queue goes back into the wait set so that the next connection starts with it
    // watched.
    if (!writeQueueActive_) {
        WaitSet().Add(PacketQueue());
        writeQueueActive_ = true;
    }
    if (notify) ForEachChannel([](ChannelBaseClass* channel) { channel->PostClosed(); });
}

// Derives the mask from the present data, with errors watched in every case. Unconfirmed handles
// ask for writability even when no byte is left, since Writable confirms them. With one such
// handle and reading allowed the mask is 7; once it is confirmed the mask is 5.
void TCPConnectionClass::SetSocketMask() {
    uint32_t mask = kMaskError;
    bool pending = sendUsed_ > 0 || PacketQueue()->Count() > 0;
    {
        CriticalSectionGuardC guard(confQueue_.Lock());
        pending = pending || confQueue_.Count() > 0;
    }
    if (pending) mask |= kMaskWrite;
    if (readAllowed_) mask |= kMaskRead;
    ApplyMask(mask);
}

void TCPConnectionClass::UpdateSendGate() {
    CriticalSectionGuardC gate(sendGate_);
    // Copies the condition under sendGate_, so that Send can test it without waiting for
    // runnerLock_.
    sendOpen_ = state_ == TCP_CONN_ONLINE && dataSocket_ != nullptr;
}

// The thread polls the socket for the mask it read before its wait: a mask
// changed on another thread reaches the poll when the thread is woken.
void TCPConnectionClass::ApplyMask(uint32_t mask) {
    // Compared before mask_ is overwritten below; an unchanged mask needs no wake.
    const bool wake = mask != mask_ && std::this_thread::get_id() != runThread_.load();
    mask_ = mask;
    if (dataSocket_) dataSocket_->SetWanted(mask);
    if (wake) PostInternal(TCP_EVENT_COUNT);
}

void TCPConnectionClass::StartCloseTimer() {
    // Made at the first deferred close and then kept for later ones; StopCloseTimer only stops it
    // and takes it out of the wait set.
    if (!closeTimer_) closeTimer_ = std::make_unique<WaitableTimerClass>(id_ + kCloseTimerKey);
    WaitSet().Add(closeTimer_.get());
    closeTimer_->Start(static_cast<int>(options_.closeTimeout));
}

void TCPConnectionClass::StopCloseTimer() {
    if (!closeTimer_) return;
    closeTimer_->Stop();
    WaitSet().Remove(closeTimer_.get());
}
