#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "foundation/CriticalSectionClass.h"
#include "foundation/EventClass.h"
#include "foundation/EventQueueC.h"
#include "foundation/LockedListC.h"
#include "foundation/MultBasicSemClass.h"
#include "foundation/PagedArrayC.h"
#include "foundation/ThreadClass.h"
#include "foundation/YBufferC.h"
#include "net/rpc/YRPCAutoC.h"
#include "net/rpc/YRPCCallReqFrameC.h"
#include "net/rpc/YRPCCallRespConfFrameC.h"
#include "net/rpc/YRPCCallRespFrameC.h"
#include "net/rpc/YRPCCancelReqFrameC.h"
#include "net/rpc/YRPCCodes.h"
#include "net/rpc/YRPCCommandCursorC.h"
#include "net/rpc/YRPCErrorRespFrameC.h"
#include "net/rpc/YRPCFinIndFrameC.h"
#include "net/rpc/YRPCSignalQueueC.h"
#include "net/rpc/YRPCUserEventSetC.h"

class ChannelClass;
class YMsgClass;
class YRPCCommandHandlerC;
class YRPCConfigHandler_context;
class YRPCHandlerThreadC;

// Where a call goes: a method of an object at the peer.
struct YRPCAddress {
    uint8_t objectId;
    uint8_t methodId;
};

// Remote calls over one message-mode channel. Any thread may call and send,
// and sends its frames through the channel itself while the worker is idle;
// the worker thread takes the channel's events, decodes what arrives, fills
// the callers' cursors and hands the peer's calls to the handler threads.
// The thread that fed the channel takes the worker's turn when it can (see
// StepHere), so that what arrives wakes its caller without the worker.
class YRPCClass : public ThreadClass, public YRPCAutoC {
public:
    static constexpr uint8_t kConfigObject = 255;
    static constexpr int kConfigWaitMs = 4500;
    static constexpr unsigned kPacketBufferSize = 4096;
    // Pieces shorter than the channel's packet that may await confirmation at once.
    static constexpr unsigned kSmallPiecesInFlight = 2;
    // The largest blocks that still fit a frame of 65535 bytes.
    static constexpr unsigned kMaxParameters = 0xFFFF - 6;
    static constexpr unsigned kMaxRecord = 0xFFFF - 4;
    // Confirmation requests taken from the queue at a time.
    static constexpr int kConfirmChunk = 256;
    static constexpr unsigned kMaxErrorText = 0xFFFF - 5;

    // Handler threads start at once; no channel, no worker yet.
    YRPCClass(unsigned handlerThreads, unsigned firstPieceSize);
    ~YRPCClass() override;

    // Binds an open message-mode channel, starts the worker and the
    // configuration call; false when a thread could not be started.
    bool Connect(ChannelClass* channel);
    // Stops the handler threads and the worker (with wait: waits for it) and
    // detaches every open call's cursor.
    void Disconnect(bool wait);
    void Shutdown(bool wait) { Disconnect(wait); }

    // Waits up to kConfigWaitMs for the configuration exchange, or until the
    // session ends, then NoConfigCall.
    unsigned Call(YRPCSignalQueueC& signal, YRPCAddress address, YRPCCommandCursorC cursor,
                  const YMsgClass* parameters);
    // Starts a call at once; an ERROR_ code. Nothing is sent unless 0.
    unsigned NoConfigCall(YRPCSignalQueueC& signal, YRPCAddress address, YRPCCommandCursorC cursor,
                          const YMsgClass* parameters);

    // Queues the bytes of one encoded frame: ERROR_Ok, ERROR_SendError or ERROR_SessionLost.
    unsigned Send(const void* data, unsigned length, YRPCSignalQueueC& signal);
    // One result record of the peer's call; ERROR_SendError when it does not fit a frame.
    unsigned SendCallResp(uint8_t transactionId, const void* record, unsigned length, YRPCSignalQueueC& signal);
    // The same with the record's encoding written straight into the frame.
    unsigned SendCallResp(uint8_t transactionId, const YMsgClass& record, YRPCSignalQueueC& signal);
    unsigned SendErrorResp(uint8_t transactionId, int errorCode, const char* text, YRPCSignalQueueC& signal);
    unsigned SendFinInd(uint8_t transactionId, YRPCSignalQueueC& signal);
    unsigned SendCancel(uint8_t transactionId, YRPCSignalQueueC& signal);
    // Sends COMMAND_CALL_RESP_CONF for each id, the frames packed into one
    // send, while the configuration asks for it; else 0.
    unsigned CallRespConfirmation(const uint8_t* transactionIds, int count, YRPCSignalQueueC& signal);
    unsigned Cancel(const YRPCCommandCursorC& cursor);

    // The callee's side.
    bool RegisterHandler(YRPCCommandHandlerC* handler);
    void UnregisterHandler(YRPCCommandHandlerC* handler);
    // Set when the peer cancels the call; null for ids outside 0..254.
    EventClass* GetCancelEvent(int transactionId);
    // A word 0 per result of the call that the peer's application took.
    YRPCSignalQueueC* GetConfirmationQueue(int transactionId);

    void ReleaseTransaction(uint8_t transactionId);
    bool UseConfirmations() const;
    // On a caller's thread: the queued confirmation requests sent at once;
    // false when the worker has to (it is busy, or this is the worker).
    bool SendConfirmations();

    void Run() override { Action(); }

protected:
    void Trace(const char* text) override;
    bool IsTracing() const override;

    void SignalErrorMsg() override;
    void CheckFrameType() override;
    void DecodeCallRespConfirmation() override;
    void StCallRespConfInit() override;
    void SignalCommandCancel() override;
    void DecodeCallReq() override;
    void CallReqInit() override;
    void DecodeCallResp() override;
    void ErrMsgInit() override;
    void SignalCallRespConfirmation() override;
    void StartHandler() override;
    void SignalCallResp() override;
    void CheckDataPending() override;
    void FinIndInit() override;
    void DecodeFinInd() override;
    void DecodeErrMsg() override;
    void CancelIndInit() override;
    void CallRespInit() override;
    void SignalFinInd() override;
    void SendTry() override;
    void ReceiveOrQueue() override;
    void SessionFinished() override;
    void DecodeCancelInd() override;

private:
    struct PendingSend {
        YRPCSignalQueueC* signal;
        uint64_t mark;  // bytes handed to the channel once this frame is out
    };

    void Action();
    // The worker's turn: every ready event served, then the callers woken.
    void ServeReady(YRPCConfirmRequestQueueC* confirmRequests);
    // The worker's turn on the thread that has just fed the channel, once
    // that thread's step is over: only tried, never waited for; false when
    // the turn was not had or channel events are left for the worker.
    bool StepHere();
    // Each serves pending events (confirmation requests all at once); false when there was none.
    bool HandleConfirmRequest(YRPCConfirmRequestQueueC* confirmRequests);
    bool HandleChannelEvents();
    bool HandleUserEvents();
    void EndWorker();
    unsigned TakePiece(unsigned piece, uint32_t* handle);
    // Signals and drops every pending send; trace (may be null) is written for each.
    void SignalPendingSends(const char* trace);

    // A result record is followed by more of its call (or its end) soon: it
    // wakes the worker only for a link with nothing in flight or a completed
    // piece, as a confirmation of the link sends what is held meanwhile; the
    // worker's turn lets the next frames join it. Other frames go out on the
    // calling thread when they can.
    unsigned Queue(const void* data, unsigned length, YRPCSignalQueueC& signal, bool resultRecord);
    // With sendHere, sends what is queued on the calling thread while the
    // worker is not busy with the automaton; else (and on the worker) the
    // worker is told to.
    void SendOrWake(bool sendHere);
    bool IsWorker() const;
    unsigned SendFrame(const YRPCFrameC& frame, YRPCSignalQueueC& signal, bool resultRecord = false);
    unsigned Receive(void* buffer, unsigned n);
    void StartFrame(YRPCFrameC& frame);
    void DecodeFrame(YRPCFrameC& frame);
    bool NextTransactionId(uint8_t* id);
    void FinishCursors();
    // Wakes the callers of the records queued since the last wait.
    void AnnounceRecords();

    // Channel and sending.
    ChannelClass* channel_ = nullptr;
    std::atomic<unsigned> pieceSize_;
    YBufferC incoming_;
    YBufferC outgoing_;
    YBufferC frameBuffer_;
    uint8_t* packetBuffer_;

    // The worker.
    MultBasicSemClass waitSet_;
    EventClass wake_;
    EventClass started_;
    EventClass ended_;  // set once the worker has finished every cursor
    std::atomic<bool> running_{false};
    std::mutex turnLock_;  // held for each turn, the worker's or one that StepHere takes
    // Serialises the automaton: the worker holds it for each event it serves,
    // another thread while it sends through it. Others only try it, so that
    // no lock they hold can make it wait.
    std::recursive_mutex autoLock_;
    YRPCUserEventSetC userEvents_;
    bool dataReceivedPending_ = false;  // an EV_DATA_RECEIVED waits in userEvents_

    LockedListC<PendingSend> pendingSends_;  // oldest first out
    CriticalSectionClass sendLock_;
    CriticalSectionClass receiveLock_;
    uint32_t sendHandle_ = 0;
    uint32_t piecesSent_ = 0;
    uint32_t failedSends_ = 0;
    uint32_t unconfirmedPieces_ = 0;  // under sendLock_
    uint64_t bytesHandedOver_ = 0;  // under sendLock_
    std::vector<unsigned char> sendPiece_;  // the piece being sent, under autoLock_
    uint64_t bytesRead_ = 0;        // under receiveLock_

    // Frames being received, owned by the worker.
    YRPCCallReqFrameC callReq_;
    YRPCCallRespFrameC callResp_;
    YRPCErrorRespFrameC errorResp_;
    YRPCFinIndFrameC finInd_;
    YRPCCancelReqFrameC cancelReq_;
    YRPCCallRespConfFrameC callRespConf_;

    // The caller's side: open calls by transaction id.
    PagedArrayC<YRPCCommandCursorC> calls_;
    uint8_t lastTransactionId_ = 0;
    bool cursorsFinished_ = false;  // the worker has ended; no call is taken
    bool recordsQueued_ = false;    // the worker's: records not yet announced
    CriticalSectionClass cursorLock_;

    // The callee's side.
    PagedArrayC<YRPCCommandHandlerC*> handlers_;
    PagedArrayC<YRPCHandlerThreadC*> threads_;
    CriticalSectionClass handlerLock_;
    PagedArrayC<EventClass> cancelEvents_;
    CriticalSectionClass cancelLock_;
    PagedArrayC<YRPCSignalQueueC> confirmationQueues_;
    CriticalSectionClass confirmationLock_;
    YRPCSignalQueueC answerSignal_{true};

    YRPCConfirmRequestQueue confirmRequests_;
    YRPCConfigHandler_context* configHandler_;
};

// The OAP client's entry: Call with DefaultSignalQueue and a copy of the cursor.
unsigned YRPCCall(YRPCClass* engine, YRPCAddress address, YRPCCommandCursorC cursor, const YMsgClass& parameters);
