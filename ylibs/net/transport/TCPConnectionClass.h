#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "foundation/CriticalSectionClass.h"
#include "foundation/EventClass.h"
#include "foundation/EventQueueC.h"
#include "foundation/LockedListC.h"
#include "foundation/WaitableTimerClass.h"
#include "net/transport/CommunicationBaseAsynchClass.h"

class TCPSocketClass;
class WinSockClass;

// States of a TCP connection; TCPStateName gives "UNKNOWN" out of range.
enum : uint32_t {
    TCP_CONN_IDLE = 0,
    TCP_CONN_CONNECTING = 1,
    TCP_CONN_LISTENING = 2,
    TCP_CONN_ACCEPTING = 3,
    TCP_CONN_ONLINE = 4,
    TCP_CONN_CLOSING = 5,
    TCP_STATE_COUNT = 6,
};

// Events of its state machine; TCPEventName gives "UNKNOWN" out of range.
enum : uint32_t {
    TCP_COMMAND_CONNECT_EV = 0,
    TCP_COMMAND_LISTEN_EV = 1,
    TCP_COMMAND_ACCEPT_EV = 2,
    TCP_COMMAND_DISCONNECT_EV = 3,
    TCP_COMMAND_SEND_EV = 4,
    TCP_COMMAND_RECV_EV = 5,
    TCP_RECEIVE_RESPONSE_EV = 6,
    TCP_SOCKET_READABLE_EV = 7,
    TCP_SOCKET_WRITABLE_EV = 8,
    TCP_INT_STOP_REQ = 9,
    TCP_SOCKET_ERROR_EV = 10,
    TCP_TIMEOUT_EV = 11,
    TCP_ENABLE_WRITE_QUEUE_EV = 12,
    TCP_EVENT_COUNT = 13,  // also "no event": runs nothing
};

// Why the last failure happened (Reason()).
enum : uint32_t {
    TCP_REASON_SOCKET_ERROR = 7,  // socket error or invalid state
    TCP_REASON_CONNECT_TIMEOUT = 8,
    TCP_REASON_DISCONNECTED = 9,  // disconnected on command
    TCP_REASON_REFUSED = 10,      // command refused in this state
    TCP_REASON_QUEUE_FULL = 11,
};

const char* TCPStateName(uint32_t state);
const char* TCPEventName(uint32_t event);

// Options record of SetOptions / GetOptions.
struct TCPConnectionOptionsC {
    uint32_t listenPort = 0;       // low 16 bits: local port of Listen (0: a free one)
    uint32_t maxQueuedWrites = 7;  // a normal Send is refused while more packets wait
    uint32_t closeTimeout = 10000; // ms a close waits for queued data to leave
    uint32_t flags = 0;            // byte 0 non-zero: abortive close
};

// GetConnectionInfo's record, host order.
struct TCPConnectionInfoC {
    uint32_t localAddress;
    uint32_t localPort;
    uint32_t peerAddress;
};

// The transport at the bottom of the stack: one TCP socket, its own thread
// running a table-driven state machine, a bounded write queue (the base's
// packet queue, key k+2) and read flow control towards the channels.
// Keys: k own event, k+1 commands, k+2 write queue, k+3 internal events,
// k+4 the socket, k+5 write space, k+6 close timer.
class TCPConnectionClass : public CommunicationBaseAsynchClass {
public:
    static constexpr int kConnectTimeout = 180000;
    static constexpr uint32_t kBufferSize = 8192;

    TCPConnectionClass(WinSockClass& winSock, uintptr_t id);
    // Wraps an accepted socket (key id + 4): online at once.
    TCPConnectionClass(WinSockClass& winSock, uintptr_t id, TCPSocketClass* socket, uint32_t peerAddress,
                       uint16_t peerPort);
    ~TCPConnectionClass() override;

    bool SetOptions(const void* options) override;
    bool GetOptions(void* options) override;
    // "host,port": port a decimal number 1..65535 or a service name, the first
    // word after the comma; false without it.
    bool Connect(const char* address) override;
    // Blocks until the listening socket is set up; true when it is.
    bool Listen() override;
    // Disconnect accepts a waiting call in place (refused online); Close ends
    // a connection once its buffered data has left. Both are refused once the
    // thread has stopped: nothing would answer them.
    bool Disconnect() override;
    bool Close() override;
    bool Accept(CommunicationBaseClass** newConnection, uintptr_t key) override;
    bool RegisterChannel(ChannelBaseClass* channel) override;
    StringC GetName() override;
    // Queues data in pieces of at most 4096 bytes, the handle on the last.
    // Only online; bit 0 of extra passes a full queue. 1 when queued, else 0.
    int32_t Send(const uint8_t* data, uint32_t length, uint32_t handle, uint32_t extra, ChannelBaseClass* from,
                 uint8_t* busy) override;
    int32_t EndOfTransfer(uint32_t value) override;
    int32_t ReceiveResponse(uint32_t handle) override;
    virtual bool GetConnectionInfo(TCPConnectionInfoC* out);

    uint32_t State() const { return state_; }
    uint32_t Reason() const { return reason_; }
    uint32_t LastSocketError() const { return lastSocketError_; }
    uint32_t PeerAddress() const { return peerAddress_; }
    uint16_t PeerPort() const { return peerPort_; }

    // The connection's thread: waits on its set and runs one event at a time.
    void Run() override;

private:
    static constexpr int kBackOffMs = 100;
    using Action = void (TCPConnectionClass::*)();
    static constexpr uint32_t SAME = TCP_STATE_COUNT;  // next state: keep the current one
    struct TransitionC {
        Action action;
        uint32_t next;
    };
    static const TransitionC kTable[TCP_EVENT_COUNT][TCP_STATE_COUNT];

    // Table actions.
    void Ignore();
    void StartConnect();
    void StartListen();
    void Connected();
    void SocketError();
    void ConnectTimeout();
    void DisconnectCmd();
    void RefuseCmd();
    void DropSend();
    void StopAction();
    void StopOnline();
    void ResetWriteSpace();
    void WriteQueueOn();
    void IncomingData();
    void ReceiveResponseAction();
    void FlushAction();
    void Writable();
    void CallIndication();
    void AcceptHere();

    // Thread side.
    void Init();
    void StartThread();
    void Dispatch(uintptr_t key);
    void RunCommand();
    void RunSocketReadiness();
    void RunCloseTimer();
    void RunInternalEvents();
    void RunEvent(uint32_t event);
    void PostInternal(uint32_t event);
    int WaitMs() const;

    void DisconnectSocket(bool notify);
    void Deliver(uint32_t length);
    bool SendAtOnce(const uint8_t* data, uint32_t length, uint32_t handle);
    void MovePackets();
    void SendBuffered();
    void ConfirmSent();
    int ConfirmationsPending();
    void FinishClosing();
    bool Drained();
    void SetSocketMask();
    void ApplyMask(uint32_t mask);
    // Opens or closes the gate of Send to the state the table has just set.
    void UpdateSendGate();
    void WriteQueueOff(const char* trace);
    void StartCloseTimer();
    void StopCloseTimer();
    uint32_t SocketFailure();
    // Connection events go to the owner once the table has set the next state.
    void Report(uint32_t code);
    void PublishReports();
    void TraceStatistics();

    WinSockClass& winSock_;
    std::atomic<uint32_t> state_{TCP_CONN_IDLE};
    uint32_t event_ = TCP_EVENT_COUNT;
    uint32_t subsequentIgnores_ = 0;
    uint32_t mask_ = 0;
    TCPSocketClass* dataSocket_ = nullptr;
    int connectTimeout_ = kConnectTimeout;
    bool waitDeadlineSet_ = false;
    std::chrono::steady_clock::time_point waitDeadline_;
    EventClass writeSpace_;
    std::unique_ptr<WaitableTimerClass> closeTimer_;
    EventQueueC<uint32_t> internalEvents_;
    LockedListC<uint32_t> confQueue_;  // handles given to the socket, newest first
    TCPConnectionOptionsC options_;
    char port_[32] = {};
    std::atomic<uint32_t> reason_{0};
    std::atomic<uint32_t> lastSocketError_{0};
    EventClass listenDone_;
    CriticalSectionClass runnerLock_;
    // Send queues under this gate alone: a sender never waits for the
    // thread's socket calls, which run under runnerLock_.
    CriticalSectionClass sendGate_;
    bool sendOpen_ = false;  // online with a socket; guarded by sendGate_
    uintptr_t id_;
    uint32_t receiveHandle_ = 1;
    bool readAllowed_ = false;
    bool closing_ = false;
    bool stopAfterFlush_ = false;
    bool delivering_ = false;  // under runnerLock_: inside Deliver
    std::atomic<std::thread::id> runThread_{};
    std::atomic<bool> writeQueueActive_{true};
    std::atomic<bool> running_{false};
    EventClass channelRegistered_;
    std::atomic<uint32_t> peerAddress_{0};
    std::atomic<uint16_t> peerPort_{0};
    std::vector<uint8_t> receiveBuffer_;
    uint32_t receivePending_ = 0;
    std::vector<uint8_t> sendBuffer_;
    uint32_t sendUsed_ = 0;
    uint64_t totalReceived_ = 0;
    uint64_t totalSent_ = 0;
    uint32_t unresponsedBytes_ = 0;
    uint32_t reports_[4] = {};
    int reportCount_ = 0;
};
