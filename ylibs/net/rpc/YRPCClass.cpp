/*
 * Runs one session of the call protocol over a channel, for the calling and the called side alike.
 * Packets are gathered in incoming_, decoded frame by frame through the automaton, and completed
 * frames go to a call's cursor or to a handler thread. Outgoing frames are queued in outgoing_,
 * from which SendTry cuts pieces for the channel. A worker thread serves confirmations, channel
 * events and posted events in turns, though another thread may take a turn or send while it holds
 * the automaton's lock. Connect starts the session, and Disconnect must end it before the channel
 * goes.
 */
#include "net/rpc/YRPCClass.h"

#include <poll.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "foundation/BinaryBufferC.h"
#include "foundation/PollWait.h"
#include "foundation/Trace.h"
#include "foundation/YMsgClass.h"
#include "net/rpc/YRPCCommandHandlerC.h"
#include "net/rpc/YRPCConfigHandler_context.h"
#include "net/rpc/YRPCHandlerThreadC.h"
#include "net/transport/ChannelClass.h"
#include "net/transport/CommEvents.h"

// Actions post automaton events by number into userEvents_, so the set must have room for the
// highest number.
static_assert(YRPCAutoC::kEventCount <= YRPCUserEventSetC::kMaxEvents, "every event has a counter");

namespace {

constexpr unsigned kBufferSize = 131072;
constexpr unsigned kFrameBufferSize = 128;
constexpr unsigned kGrowStep = 128;
// The limit for a whole frame in both directions: SendFrame refuses a longer one, and DecodeFrame
// gives up on one that would grow past it.
constexpr unsigned kMaxFrame = 0xFFFF;

// The engine whose worker runs on this thread.
thread_local const YRPCClass* currentWorker = nullptr;

// Turns a failed allocation into null, which the engine accepts: it then has no confirmation
// requests to serve.
YRPCConfirmRequestQueue NewConfirmRequestQueue() {
    try {
        return std::make_shared<YRPCConfirmRequestQueueC>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

// Allocation failures do not throw here but leave null members, which later code tests: without
// packetBuffer_ nothing is received, and without configHandler_ calls do not wait for a
// configuration.
YRPCClass::YRPCClass(unsigned handlerThreads, unsigned firstPieceSize)
    : pieceSize_(firstPieceSize),
      incoming_(kBufferSize, 1, kGrowStep),
      outgoing_(kBufferSize, 1, kGrowStep),
      frameBuffer_(kFrameBufferSize, 1, kGrowStep),
      packetBuffer_(new (std::nothrow) uint8_t[kPacketBufferSize]),
      confirmRequests_(NewConfirmRequestQueue()),
      configHandler_(new (std::nothrow) YRPCConfigHandler_context(this)) {
    for (unsigned i = 0; i < handlerThreads; ++i) {
        auto* thread = new (std::nothrow) YRPCHandlerThreadC(this);
        YRPCHandlerThreadC** slot = thread ? threads_.At(static_cast<int>(i), true) : nullptr;
        // Ends at the first failure and keeps the threads made so far. With none at all,
        // StartHandler answers call requests with an error.
        if (slot == nullptr) {
            delete thread;
            break;
        }
        *slot = thread;
    }
    // The worker is told of data by its own events, never by these buffers'.
    for (YBufferC* buffer : {&incoming_, &outgoing_, &frameBuffer_}) buffer->SetSignalling(false);
    // These two sources exist for the engine's whole life; the channel joins the set in Connect
    // and the confirmation requests in Action.
    waitSet_.Add(&wake_);
    waitSet_.Add(&userEvents_);
}

YRPCClass::~YRPCClass() {
    DebugPrintLevel(3, "YRPCClass::~YRPCClass\n");
    // Must come first: the worker and the handler threads use the members that are taken apart
    // below.
    Disconnect(true);
    waitSet_.Remove(&wake_);
    waitSet_.Remove(&userEvents_);
    if (configHandler_ != nullptr) {
        UnregisterHandler(configHandler_);
        delete configHandler_;  // stops the configuration thread
    }
    delete[] packetBuffer_;
}

bool YRPCClass::Connect(ChannelClass* channel) {
    // One channel at a time: a second Connect is refused until a waiting Disconnect has cleared
    // channel_.
    if (channel == nullptr || channel_ != nullptr) return false;
    // Registered before the worker starts, so that a request in the very first packet finds its
    // object.
    if (configHandler_ != nullptr) RegisterHandler(configHandler_);
    channel_ = channel;
    waitSet_.Add(channel->GetHandle());
    const bool started = Start();
    if (started) {
        // Until Action has set running_, Queue would refuse frames with ERROR_SessionLost, so
        // Connect returns after that point.
        started_.Wait(INFINITE);
        channel->SetStep([this] { return StepHere(); });
    } else {
        WarnUnless(false, "ERROR YRPCClass::Connect start failed\n");
    }
    if (configHandler_ != nullptr) configHandler_->StartConfiguration();
    return started;
}

void YRPCClass::Disconnect(bool wait) {
    if (channel_ != nullptr) channel_->SetStep(nullptr);  // waits for a turn under way
    {
        // The lock keeps GetConfirmationQueue from adding a queue while the loop walks over them.
        CriticalSectionGuardC guard(confirmationLock_);
        running_ = false;
        for (int i = confirmationQueues_.NextUsed(-1); i >= 0; i = confirmationQueues_.NextUsed(i))
            confirmationQueues_.At(i)->Put(1);  // wakes a handler that waits for a confirmation
    }
    {
        CriticalSectionGuardC guard(handlerLock_);
        for (int i = threads_.NextUsed(-1); i >= 0; i = threads_.NextUsed(i)) (*threads_.At(i))->Stop();
    }
    // The worker may sleep in a wait without limit and would not notice that running_ is false.
    wake_.Post();
    if (wait && WaitForExit(INFINITE) == 1 && channel_ != nullptr) {
        waitSet_.Remove(channel_->GetHandle());  // the channel may go before this object
        // A thread in SendOrWake may be sending through the channel right now; it holds this lock
        // while it does.
        std::lock_guard<std::recursive_mutex> automaton(autoLock_);
        channel_ = nullptr;
    }
    {
        CriticalSectionGuardC guard(handlerLock_);
        // The table holds bare pointers, so the threads are deleted first and their slots removed
        // afterwards.
        for (int i = threads_.NextUsed(-1); i >= 0; i = threads_.NextUsed(i)) delete *threads_.At(i);
        for (int i = threads_.HighestUsed(); i >= 0; i = threads_.HighestUsed()) threads_.Remove(i);
    }
    CriticalSectionGuardC guard(cursorLock_);
    // Callers' cursors share state with these copies and may outlive the engine, so they are
    // detached before it goes.
    for (int i = calls_.NextUsed(-1); i >= 0; i = calls_.NextUsed(i)) calls_.At(i)->Detach();
}

// ---- the worker ----

void YRPCClass::Action() {
    DebugPrintLevel(4, "YRPCClass::Action\n");
    // Set before started_ is posted: Connect returns to callers who may send at once.
    running_ = true;
    // From here on IsWorker is true on this thread, so its sends are posted as events and do not
    // re-enter the automaton.
    currentWorker = this;
    userEvents_.SetWorker();
    started_.Post();
    YRPCConfirmRequestQueueC* confirmRequests = confirmRequests_.get();
    if (confirmRequests != nullptr) {
        waitSet_.Add(confirmRequests);
        confirmRequests->SetEngine(this);
    }
    while (running_) {
        if (waitSet_.Wait(INFINITE) != 3) {
            DebugPrintLevel(0, "YRPCClass::Action wait failed\n");
            break;
        }
        // Taken after the wait, not around it, so that StepHere can run turns on other threads
        // while the worker sleeps.
        std::lock_guard<std::mutex> turn(turnLock_);
        ServeReady(confirmRequests);
    }
    // The queue is shared with cursors and can outlive the engine, so its link back is cut before
    // the session is wound up.
    if (confirmRequests != nullptr) confirmRequests->SetEngine(nullptr);
    EndWorker();
    if (confirmRequests != nullptr) waitSet_.Remove(confirmRequests);
    currentWorker = nullptr;
}

// Everything ready is served before the next wait: a wait per event costs
// more than most events.
void YRPCClass::ServeReady(YRPCConfirmRequestQueueC* confirmRequests) {
    // Goes round until one pass finds nothing in any source. Each handler stands to the left of
    // its ||, so it is called even when an earlier one has already served something.
    for (bool served = true; served && running_;) {
        served = HandleConfirmRequest(confirmRequests);
        served = HandleChannelEvents() || served;
        served = HandleUserEvents() || served;
    }
    // Once per turn, not per record: ten results decoded in one turn lead to one round of
    // announcements.
    AnnounceRecords();
}

// The turn is the worker's own for its sends and events (IsWorker), and the
// worker is woken only when the session ends in it.
bool YRPCClass::StepHere() {
    // Does not wait for either lock: when the worker has the turn or another thread is sending,
    // the caller gets false and the work is left to them. Locks are taken in the worker's order,
    // turn first and automaton second.
    std::unique_lock<std::mutex> turn(turnLock_, std::try_to_lock);
    if (!turn.owns_lock() || !running_) return false;
    std::unique_lock<std::recursive_mutex> automaton(autoLock_, std::try_to_lock);
    if (!automaton.owns_lock()) return false;
    // The old value is restored below, because this thread may itself be the worker of another
    // engine.
    const YRPCClass* worker = std::exchange(currentWorker, this);
    userEvents_.SetStepping(true);
    ServeReady(confirmRequests_.get());
    userEvents_.SetStepping(false);
    currentWorker = worker;
    if (!running_) wake_.Post();
    // True only if the turn left no channel event behind.
    return !channel_->EventsQueued();
}

void YRPCClass::EndWorker() {
    std::lock_guard<std::recursive_mutex> automaton(autoLock_);
    DebugPrintLevel(4, "YRPCClass::Action end\n");
    DebugPrintLevel(4, "YRPCClass: %u pieces sent, %u refused, %llu bytes out, %llu bytes in\n", piecesSent_,
                    failedSends_, static_cast<unsigned long long>(bytesHandedOver_),
                    static_cast<unsigned long long>(bytesRead_));
    // Also needed when the loop ended through a failed wait: Queue then refuses new frames instead
    // of storing them for a worker that is gone.
    running_ = false;
    {
        CriticalSectionGuardC guard(confirmationLock_);
        for (int i = confirmationQueues_.NextUsed(-1); i >= 0; i = confirmationQueues_.NextUsed(i))
            confirmationQueues_.At(i)->Put(1);
    }
    FinishCursors();
    SignalPendingSends(nullptr);  // frames that never went out: nobody waits for them in vain
    ended_.Post();                // a caller waiting for the configuration need not wait any longer
}

void YRPCClass::FinishCursors() {
    CriticalSectionGuardC guard(cursorLock_);
    // Set under the lock that NoConfigCall holds while it enters a call. A call is therefore
    // either in the table and finished by this loop, or refused afterwards; none is left waiting
    // for a result.
    cursorsFinished_ = true;
    for (int i = calls_.NextUsed(-1); i >= 0; i = calls_.NextUsed(i)) calls_.At(i)->AddFin();
}

bool YRPCClass::HandleConfirmRequest(YRPCConfirmRequestQueueC* confirmRequests) {
    if (confirmRequests == nullptr || confirmRequests->LooksEmpty()) return false;
    // All at once: they go out packed together.
    uint8_t ids[kConfirmChunk];
    bool served = false;
    // Takes up to kConfirmChunk ids at a time until the queue is empty; each chunk becomes one
    // send.
    for (int count; (count = confirmRequests->Take(ids, kConfirmChunk)) > 0; served = true)
        CallRespConfirmation(ids, count, DefaultSignalQueue);
    return served;
}

// Serves at most one event per call and returns false when there was none; ServeReady does the
// repeating.
bool YRPCClass::HandleChannelEvents() {
    if (channel_ == nullptr) return false;
    std::lock_guard<std::recursive_mutex> automaton(autoLock_);
    uint32_t parameter = 0;
    const uint32_t code = channel_->GetEvent(&parameter);
    if (code == CH_NONE) return false;
    DebugPrintLevel(4, "YRPCClass::HandleChannelEvents %s\n", ChannelEventName(static_cast<int>(code)));
    switch (code) {
    case CH_DATA_IND:
        // Read again with each event, so that sending follows a change of the channel's packet
        // size.
        pieceSize_ = channel_->GetMaxPacketSize();
        ProcessEvent(EV_CH_DATA_IND);
        userEvents_.Post(EV_CH_DATA_IND);  // each indication pulls up to two packets
        break;
    case CH_DATA_CONF:
        pieceSize_ = channel_->GetMaxPacketSize();
        {
            CriticalSectionGuardC guard(sendLock_);
            // Lowered before the event is processed, so that SendTry may already send a small
            // piece that was held back. The test keeps a surplus confirmation from wrapping the
            // unsigned count.
            if (unconfirmedPieces_ > 0) --unconfirmedPieces_;
        }
        ProcessEvent(EV_CH_DATA_CONF);
        userEvents_.Post(EV_CH_DATA_CONF);
        break;
    case CH_OPENED: {
        pieceSize_ = channel_->GetMaxPacketSize();
        CriticalSectionGuardC guard(sendLock_);
        // Pieces counted before the opening will not hold back small ones now. EV_CH_OPENED is not
        // passed to the automaton, whose table would move to FINAL on it and end the session.
        unconfirmedPieces_ = 0;
        break;
    }
    case CH_CLOSED:
        DebugPrintLevel(3, "YRPCClass::HandleChannelEvents EV_CH_CLOSED\n");
        // Leads to FINAL, whose entry action SessionFinished signals the senders still waiting.
        ProcessEvent(EV_CH_CLOSED);
        running_ = false;
        break;
    default:
        break;
    }
    return true;
}

bool YRPCClass::HandleUserEvents() {
    DebugPrintLevel(3, "YRPCClass::HandleUserEvents\n");
    unsigned event = 0;
    if (!userEvents_.Take(&event)) return false;
    // Cleared before the event is processed: the action may find bytes left over and announce them
    // again, which CheckDataPending refuses while the flag is set.
    if (event == EV_DATA_RECEIVED) dataReceivedPending_ = false;
    std::lock_guard<std::recursive_mutex> automaton(autoLock_);
    ProcessEvent(event);
    return true;
}

void YRPCClass::Trace(const char* text) { DebugPrintLevel(3, "%s", text); }

bool YRPCClass::IsTracing() const {
    int level = 0;
    // The level must match the one Trace prints at, or lines are formatted for nothing or lost.
    GetDebugLevelMask(&level, nullptr);
    return IsDebugEnabled() && level >= 3;
}

// ---- receiving ----

void YRPCClass::ReceiveOrQueue() {
    CriticalSectionGuardC guard(receiveLock_);
    if (channel_ == nullptr || packetBuffer_ == nullptr) return;
    // In: the room in the buffer. Out: the length of the packet received.
    uint32_t length = kPacketBufferSize;
    uint32_t handle = 0;
    if (!channel_->Receive(packetBuffer_, &length, &handle, nullptr)) return;
    if (incoming_.Write(packetBuffer_, length, 0) != length)
        DebugPrintLevel(0, "YRPCClass::ReceiveOrQueue %u bytes lost\n", length);
    // The packet is handed back after its bytes have been copied into incoming_, as the handle
    // identifies it to the channel.
    channel_->ReceiveResponse(handle);
    DebugPrintLevel(4, "YRPCClass::ReceiveOrQueue %d receioved with handle %d\n", static_cast<int>(length),
                    static_cast<int>(handle));
    CheckDataPending();
}

// Announces waiting bytes with one event at a time, however many packets came. An action that
// leaves bytes behind has to call this again, or they lie there until the next packet.
void YRPCClass::CheckDataPending() {
    DebugPrintLevel(4, "YRPCClass::CheckDataPending\n");
    if (incoming_.Count() == 0 || dataReceivedPending_) return;
    DebugPrintLevel(4, "YRPCClass::CheckDataPending generate EV_DATA_RECEIVED\n");
    dataReceivedPending_ = true;
    userEvents_.Post(EV_DATA_RECEIVED);
}

// Returns what there is, up to n bytes; 0 means that incoming_ is empty.
unsigned YRPCClass::Receive(void* buffer, unsigned n) {
    CriticalSectionGuardC guard(receiveLock_);
    const unsigned count = incoming_.Read(buffer, n);
    bytesRead_ += count;
    DebugPrintLevel(4, "YRPCClass::Receive will %d has %d\n", static_cast<int>(n), static_cast<int>(count));
    return count;
}

// Reads one byte, the frame code, and posts the event that selects the receiving state. The rest
// of the frame stays in incoming_ for that state's decoder.
void YRPCClass::CheckFrameType() {
    uint8_t code = 0;
    while (Receive(&code, 1) == 1) {
        DebugPrintLevel(3, "YRPCClass::CheckFrameType FRAME %d=%d %s\n", code, code, CommandCodeName(code));
        if (code <= COMMAND_CALL_RESP_CONF) {
            if (code == COMMAND_CALL_REQ) DebugPrintLevel(0, "YRPCClass::CheckFrameType Notify EV_COMMAND_CALL_REQ\n");
            // Relies on the frame codes counting in the order of the events from
            // EV_COMMAND_CALL_REQ on. That event is 8, so a code of 2 posts event 10,
            // EV_COMMAND_ERROR_RESP.
            userEvents_.Post(EV_COMMAND_CALL_REQ + code);
            return;
        }
        // A byte that starts no frame: skip it and read on.
    }
    // The bytes ran out without a frame code: the automaton returns to SOURCE and waits for more.
    userEvents_.Post(EV_RECEIVE_RETRY);
}

// Common entry action of the receiving states: prepares the buffer and the decoder for one frame.
void YRPCClass::StartFrame(YRPCFrameC& frame) {
    frameBuffer_.Clear();
    const uint8_t code = frame.GetCode();
    // CheckFrameType has already taken the code from incoming_, but the decoder reads the frame
    // from its first byte, so the code is put back in front.
    frameBuffer_.Write(&code, 1, 0);
    // An EV_DATA_RECEIVED that arrived while the type was being recognized was dropped by the
    // table, so waiting bytes are announced anew.
    CheckDataPending();
    frame.ResetDecode();
}

void YRPCClass::CallReqInit() { StartFrame(callReq_); }
void YRPCClass::CallRespInit() { StartFrame(callResp_); }
void YRPCClass::ErrMsgInit() { StartFrame(errorResp_); }

void YRPCClass::FinIndInit() {
    DebugPrintLevel(4, "YRPCClass::FinIndInit\n");
    StartFrame(finInd_);
}

void YRPCClass::CancelIndInit() {
    DebugPrintLevel(4, "YRPCClass::CancelIndInit\n");
    StartFrame(cancelReq_);
}

void YRPCClass::StCallRespConfInit() {
    DebugPrintLevel(4, "YRPCClass::StCallRespConfInit\n");
    StartFrame(callRespConf_);
}

// Feeds the frame exactly the bytes its decoder still lacks.
void YRPCClass::DecodeFrame(YRPCFrameC& frame) {
    // Zero means complete, a positive result the number of bytes still needed, a negative one a
    // broken frame. The buffer keeps the bytes of earlier rounds, so a frame spread over several
    // packets goes on where it stopped.
    int missing = frame.DecodeFrom(frameBuffer_);
    DebugPrintLevel(6, "YRPCClass::DecodeFrame DecodeEc returned %d\n", missing);
    unsigned got = 1;
    uint8_t chunk[kPacketBufferSize];
    while (missing > 0 && got > 0) {
        // With 65000 bytes held and 600 more asked for, the sum of 65600 exceeds 65535 and the
        // frame is given up, so a bad length cannot make the buffer grow without end.
        if (frameBuffer_.Count() + static_cast<unsigned>(missing) > kMaxFrame) {
            missing = -1;  // no frame is that long: an unterminated text, or garbage
            break;
        }
        // A larger need is met in several rounds, each followed by a new decoding attempt.
        const unsigned asked = std::min<unsigned>(static_cast<unsigned>(missing), sizeof chunk);
        got = Receive(chunk, asked);
        DebugPrintLevel(6, "YRPCClass::DecodeFrame DecRecv=%d c=%d\n", static_cast<int>(got), static_cast<int>(asked));
        if (got > 0 && frameBuffer_.Write(chunk, got, 0) == got) missing = frame.DecodeFrom(frameBuffer_);
    }
    // With bytes still needed neither event is posted: the state stays, and the next
    // EV_DATA_RECEIVED resumes here.
    if (missing == 0) {
        DebugPrintLevel(6, "YRPCClass::DecodeFrame MSG_COMPLETED\n");
        userEvents_.Post(EV_MSG_COMPLETED);
    } else if (missing < 0) {
        userEvents_.Post(EV_MSG_ERROR);
    }
    // Bytes past this frame belong to the next one and need an event of their own.
    CheckDataPending();
}

void YRPCClass::DecodeCallReq() { DecodeFrame(callReq_); }
void YRPCClass::DecodeCallResp() { DecodeFrame(callResp_); }
void YRPCClass::DecodeErrMsg() { DecodeFrame(errorResp_); }

void YRPCClass::DecodeFinInd() {
    DebugPrintLevel(4, "YRPCClass::DecodeFinInd\n");
    DecodeFrame(finInd_);
}

void YRPCClass::DecodeCancelInd() {
    DebugPrintLevel(4, "YRPCClass::DecodeCancelInd\n");
    DecodeFrame(cancelReq_);
}

void YRPCClass::DecodeCallRespConfirmation() {
    DebugPrintLevel(3, "YRPCClass::DecodeCallRespConfirmation\n");
    DecodeFrame(callRespConf_);
}

// ---- completed frames ----

void YRPCClass::SignalCallResp() {
    const int id = callResp_.GetTransactionId();
    DebugPrintLevel(2, "YRPCClass::SignalCallResp tid=%d\n", id);
    // Held while the cursor is used, so that another thread cannot release the call and remove the
    // cursor meanwhile.
    CriticalSectionGuardC guard(cursorLock_);
    YRPCCommandCursorC* cursor = calls_.At(id);
    if (cursor == nullptr) {
        DebugPrintLevel(0, "ERROR:cursor %d not found\n", id);
        return;
    }
    const unsigned char* record = nullptr;
    unsigned length = 0;
    callResp_.record.GetData(&record, &length);
    cursor->QueueRecord(record, length);
    // The cursor is not announced here but at the end of the turn, together with other records.
    recordsQueued_ = true;
}

void YRPCClass::AnnounceRecords() {
    if (!recordsQueued_) return;
    recordsQueued_ = false;
    CriticalSectionGuardC guard(cursorLock_);
    for (int i = calls_.NextUsed(-1); i >= 0; i = calls_.NextUsed(i)) calls_.At(i)->Announce();
}

void YRPCClass::SignalErrorMsg() {
    // An error does not end the call: its id stays in use until the FIN frame arrives.
    const int id = errorResp_.GetTransactionId();
    const int code = errorResp_.GetErrorCode();
    DebugPrintLevel(5, "YRPCClass::SignalErrorMsg: %d:%s -> pkgId=%d\n", code,
                    HandlerErrorName(static_cast<unsigned>(code)), id);
    {
        CriticalSectionGuardC guard(cursorLock_);
        if (YRPCCommandCursorC* cursor = calls_.At(id)) {
            cursor->AddError(code, errorResp_.text.Get());
        } else {
            DebugPrintLevel(0, "cursor %d not found\n", id);
        }
    }
    CheckDataPending();
}

void YRPCClass::SignalFinInd() {
    const int id = finInd_.GetTransactionId();
    CriticalSectionGuardC guard(cursorLock_);
    YRPCCommandCursorC* cursor = calls_.At(id);
    if (cursor == nullptr) {
        DebugPrintLevel(0, "cursor %d not found\n", id);
        return;
    }
    cursor->AddFin();
    // After AddFin, since this removes the engine's cursor. It takes cursorLock_ a second time on
    // the same thread, so that lock has to be recursive.
    ReleaseTransaction(static_cast<uint8_t>(id));
}

void YRPCClass::SignalCommandCancel() {
    const int id = cancelReq_.GetTransactionId();
    DebugPrintLevel(0, "YRPCClass::SignalCommandCancel Signaling cancel to cursor with tid=%d\n", id);
    // Ids from kConfigObject up have no cancel event.
    if (id >= kConfigObject) return;
    DebugPrintLevel(4, "post cancel to tid=%d\n", id);
    if (EventClass* cancel = GetCancelEvent(id)) cancel->Post();
}

void YRPCClass::SignalCallRespConfirmation() {
    const int id = callRespConf_.GetTransactionId();
    bool exists = false;
    {
        CriticalSectionGuardC guard(confirmationLock_);
        exists = id <= confirmationQueues_.HighestUsed() && confirmationQueues_.At(id) != nullptr;
    }
    DebugPrintLevel(2, "YRPCClass::SignalCallRespConfirmation tid=%d confQueue=%s \n", id, exists ? "false" : "true");
    // The queue is created on first use, so a confirmation has a place to go even if the handler
    // has not asked for its queue yet.
    if (YRPCSignalQueueC* queue = GetConfirmationQueue(id)) queue->Signal();
}

// Hands a decoded request to the handler thread with the shortest queue. If the object is unknown,
// or no thread takes the task, the caller gets an error followed by FIN, so that its transaction
// id becomes free again.
void YRPCClass::StartHandler() {
    DebugPrintLevel(4, "YRPCClass::StartHandler\n");
    CriticalSectionGuardC guard(handlerLock_);
    const uint8_t id = callReq_.GetTransactionId();
    const int object = callReq_.objectId.Get();
    YRPCCommandHandlerC** slot = handlers_.At(object);
    unsigned error = TERROR_HandlerObjectNotFound;
    if (slot == nullptr || *slot == nullptr) {
        DebugPrintLevel(4, "ERROR:YRPCClass::StartHandler handler object %d not found\n", object);
    } else {
        YRPCHandlerThreadC* chosen = nullptr;
        int fewest = 0;
        for (int i = threads_.NextUsed(-1); i >= 0; i = threads_.NextUsed(i)) {
            YRPCHandlerThreadC* thread = *threads_.At(i);
            const int queued = thread->QueuedTasks();
            // With equal queues the later thread wins: for lengths 2, 1, 1 the third is chosen.
            if (chosen == nullptr || queued <= fewest) {
                chosen = thread;
                fewest = queued;
            }
        }
        const unsigned char* data = nullptr;
        unsigned length = 0;
        callReq_.parameters.GetData(&data, &length);
        if (chosen == nullptr) {
            WarnUnless(false, "ERROR: no available thread found\n");
        } else {
            // Ids are reused, so a cancel left over from an earlier call would otherwise stop this
            // one. It must be cleared before the task can start.
            if (EventClass* cancel = GetCancelEvent(id)) cancel->Clear();
            if (chosen->AddTask(id, *slot, callReq_.methodId.Get(), BinaryBufferC(data, length))) {
                DebugPrintLevel(4, "task pkgId %d enqueued on thread %x\n", id,
                                static_cast<unsigned>(reinterpret_cast<uintptr_t>(chosen)));
                return;
            }
        }
        // Covers both having no handler thread and a thread that refused the task.
        error = TERROR_ToMuchSessions;
    }
    answerSignal_.Clear();  // nobody reads these completions; keep the queue short
    SendErrorResp(id, static_cast<int>(error), "", answerSignal_);
    SendFinInd(id, answerSignal_);
}

// ---- sending ----

unsigned YRPCClass::Send(const void* data, unsigned length, YRPCSignalQueueC& signal) {
    return Queue(data, length, signal, false);
}

unsigned YRPCClass::Queue(const void* data, unsigned length, YRPCSignalQueueC& signal, bool resultRecord) {
    if (!running_) {
        // Signalled although nothing is sent, so that a caller who waits on the queue does not
        // hang.
        signal.Signal();
        return ERROR_SessionLost;
    }
    unsigned result = ERROR_Ok;
    bool wake = true;
    {
        CriticalSectionGuardC guard(sendLock_);
        const unsigned before = outgoing_.Count();
        // The position of the frame's last byte in the stream of all bytes sent. With 1000 bytes
        // handed over, 200 waiting and 50 new ones the mark is 1250, and SendTry signals once
        // bytesHandedOver_ reaches it.
        const uint64_t mark = bytesHandedOver_ + before + length;
        // Taken while sendLock_ is held, so that entries join the list in the order of their
        // marks; SendTry stops at the first mark not yet reached.
        CriticalSectionGuardC list(pendingSends_.Lock());
        // A disabled queue ignores its signal: nothing to remember for it.
        if (outgoing_.Write(data, length, 0) != length ||
            (signal.IsEnabled() && !pendingSends_.Add(PendingSend{&signal, mark})))
            result = ERROR_SendError;
        // While small pieces are held, only a completed piece is worth a turn
        // of the worker; the next confirmation sends the rest.
        const unsigned piece = pieceSize_;
        // Result records are held back sooner, as soon as one piece is unconfirmed, so that a
        // stream of rows is packed into larger pieces.
        const unsigned held = resultRecord ? 1 : kSmallPiecesInFlight;
        // With a piece of 1000, growing from 900 to 1100 bytes completes a piece (0 against 1) and
        // wakes; growing from 1100 to 1300 does not (1 against 1). The test for zero also guards
        // the division.
        wake = unconfirmedPieces_ < held || piece == 0 || before / piece != outgoing_.Count() / piece;
    }
    // Called after sendLock_ is released, since sending takes it again. Result records leave the
    // sending to the worker.
    if (wake) SendOrWake(!resultRecord);
    return result;
}

void YRPCClass::SendOrWake(bool sendHere) {
    if (sendHere && !IsWorker()) {
        // Sending on the caller's thread saves a switch to the worker. If the lock is busy the
        // caller does not wait for it but posts the event, and the worker sends.
        std::unique_lock<std::recursive_mutex> automaton(autoLock_, std::try_to_lock);
        if (automaton.owns_lock() && running_) {
            ProcessEvent(EV_DATA_TO_SEND);
            return;
        }
    }
    userEvents_.Post(EV_DATA_TO_SEND);
}

// Also true on a thread that is running a turn in StepHere.
bool YRPCClass::IsWorker() const { return currentWorker == this; }

// Runs under the automaton's lock. Sends pieces until none is due or the channel refuses one, then
// signals the frames whose last byte has been handed over.
void YRPCClass::SendTry() {
    DebugPrintLevel(4, "YRPCClass::SendTry\n");
    const unsigned piece = pieceSize_;
    uint64_t handedOver = 0;
    while (piece != 0 && channel_ != nullptr) {
        uint32_t handle = 0;
        const unsigned n = TakePiece(piece, &handle);
        DebugPrintLevel(4, "YRPCClass::SendTry %u bytes to channel %p\n", n, static_cast<void*>(channel_));
        if (n == 0) break;
        // Sent without the send lock, so that callers can go on queueing:
        // only the holder of the automaton's lock takes bytes out of the buffer.
        const bool accepted = channel_->Send(sendPiece_.data(), n, handle, 0) != 0;
        DebugPrintLevel(4, "YRPCClass::SendTry %s channel %p\n", accepted ? "TRUE" : "FALSE",
                        static_cast<void*>(channel_));
        ++piecesSent_;
        if (!accepted) {
            ++failedSends_;  // the bytes stay for the next attempt
            break;
        }
        // Counters and buffer change together under the lock, because Queue computes its marks
        // from their sum.
        CriticalSectionGuardC guard(sendLock_);
        bytesHandedOver_ += n;
        ++unconfirmedPieces_;
        // Zero is skipped when the counter wraps, as it stands for a handle not yet set.
        if (++sendHandle_ == 0) sendHandle_ = 1;
        outgoing_.Discard(n);
    }
    {
        CriticalSectionGuardC guard(sendLock_);
        handedOver = bytesHandedOver_;
    }
    CriticalSectionGuardC list(pendingSends_.Lock());
    // With 1200 bytes handed over, a frame marked 1250 stays in the list: part of it is still in
    // the buffer. Marks grow along the list, so the first one not reached ends the search.
    for (auto* oldest = pendingSends_.Oldest(); oldest && oldest->value.mark <= handedOver;
         oldest = pendingSends_.Oldest()) {
        oldest->value.signal->Signal();
        pendingSends_.RemoveOldest();
    }
}

// Copies the next piece to send into sendPiece_; 0 when there is none to
// send yet. Small frames wait for a confirmation and go out together: a piece
// per frame would cost each frame a round of the whole stack.
unsigned YRPCClass::TakePiece(unsigned piece, uint32_t* handle) {
    CriticalSectionGuardC guard(sendLock_);
    if (sendHandle_ == 0) sendHandle_ = 1;
    const unsigned n = std::min(piece, outgoing_.Count());
    // With a piece of 1000, a full 1000 bytes go out regardless of confirmations, while 300 bytes
    // wait once kSmallPiecesInFlight pieces are unconfirmed.
    if (n == 0 || (n < piece && unconfirmedPieces_ >= kSmallPiecesInFlight)) return 0;
    // Grows but does not shrink, so repeated sends need no new memory.
    if (sendPiece_.size() < n) sendPiece_.resize(n);
    outgoing_.WithBytes([&](const unsigned char* bytes, unsigned) { std::memcpy(sendPiece_.data(), bytes, n); });
    *handle = sendHandle_;
    return n;
}

// Signals frames whose bytes may not have gone out: a signal says that the wait is over, not that
// the frame was sent.
void YRPCClass::SignalPendingSends(const char* trace) {
    CriticalSectionGuardC list(pendingSends_.Lock());
    while (auto* oldest = pendingSends_.Oldest()) {
        oldest->value.signal->Signal();
        pendingSends_.RemoveOldest();
        if (trace != nullptr) DebugPrintLevel(3, "%s", trace);
    }
}

void YRPCClass::SessionFinished() {
    DebugPrintLevel(3, "YRPCClass::SessionFinished\n");
    SignalPendingSends("         SessionFinished packet removed\n");
    // Makes the worker leave its loop after this turn; EndWorker then finishes the open calls.
    running_ = false;
}

unsigned YRPCClass::SendFrame(const YRPCFrameC& frame, YRPCSignalQueueC& signal, bool resultRecord) {
    const uint64_t size = frame.WideSize();
    // The size is tested first, so a frame that is too long is not even encoded.
    const unsigned char* bytes = size <= kMaxFrame ? frame.Message() : nullptr;
    if (bytes == nullptr) return ERROR_SendError;
    return Queue(bytes, static_cast<unsigned>(size), signal, resultRecord);
}

unsigned YRPCClass::SendCallResp(uint8_t transactionId, const void* record, unsigned length,
                                 YRPCSignalQueueC& signal) {
    // A result stream sends a frame per row: each thread reuses its own.
    thread_local YRPCCallRespFrameC frame;
    // Set for each record, since the frame still carries the id of the last call this thread
    // answered.
    frame.SetTransactionId(transactionId);
    if (length > kMaxRecord || !frame.record.SetData(record, length)) return ERROR_SendError;
    return SendFrame(frame, signal, true);
}

unsigned YRPCClass::SendCallResp(uint8_t transactionId, const YMsgClass& record, YRPCSignalQueueC& signal) {
    thread_local YRPCCallRespFrameC frame;
    frame.SetTransactionId(transactionId);
    if (!frame.record.SetEncoding(record)) return ERROR_SendError;
    return SendFrame(frame, signal, true);  // refuses a record over kMaxRecord
}

unsigned YRPCClass::SendErrorResp(uint8_t transactionId, int errorCode, const char* text, YRPCSignalQueueC& signal) {
    YRPCErrorRespFrameC frame;
    frame.SetTransactionId(transactionId);
    // The frame has 16 bits for the code, so higher bits are cut: 65537 would arrive as 1.
    frame.errorCode.Set(static_cast<uint16_t>(errorCode));
    frame.text.Set(text != nullptr ? text : "");
    return SendFrame(frame, signal);
}

unsigned YRPCClass::SendFinInd(uint8_t transactionId, YRPCSignalQueueC& signal) {
    YRPCFinIndFrameC frame;
    frame.SetTransactionId(transactionId);
    return SendFrame(frame, signal);
}

unsigned YRPCClass::SendCancel(uint8_t transactionId, YRPCSignalQueueC& signal) {
    DebugPrintLevel(4, "YRPCClass::SendCancel to tid=%d\n", transactionId);
    YRPCCancelReqFrameC frame;
    frame.SetTransactionId(transactionId);
    return SendFrame(frame, signal);
}

unsigned YRPCClass::CallRespConfirmation(const uint8_t* transactionIds, int count, YRPCSignalQueueC& signal) {
    const bool use = UseConfirmations();
    for (int i = 0; i < count; ++i)
        DebugPrintLevel(2, "YRPCClass::CallRespConfirmation tid=%d useConfirmations=%d\n", transactionIds[i],
                        use ? 1 : 0);
    // Without confirmations this is a success that sends nothing, and signal is not signalled.
    if (!use || count <= 0) return ERROR_Ok;
    thread_local YRPCCallRespConfFrameC frame;  // one per taken result: reused
    // The encoded frames are joined here and queued by a single Send, so the whole batch has one
    // lock round and one signal.
    thread_local std::vector<unsigned char> frames;
    frames.clear();
    for (int i = 0; i < count; ++i) {
        frame.SetTransactionId(transactionIds[i]);
        const unsigned char* bytes = frame.Message();
        if (bytes == nullptr) return ERROR_SendError;
        frames.insert(frames.end(), bytes, bytes + frame.WideSize());
    }
    const unsigned result = Send(frames.data(), static_cast<unsigned>(frames.size()), signal);
    if (result != ERROR_Ok)
        DebugPrintLevelMask(0, 0, "YRPCClass::CallRespConfirmation send failed %s\n", ErrorCodeName(result));
    return result;
}

// Only asks the callee to stop: the call keeps its id and cursor until the callee's FIN arrives.
unsigned YRPCClass::Cancel(const YRPCCommandCursorC& cursor) {
    return SendCancel(cursor.GetTransactionId(), DefaultSignalQueue);
}

// Lets the thread that took a result send the confirmations itself. False means that nothing was
// done here and the requests are left to the worker.
bool YRPCClass::SendConfirmations() {
    if (IsWorker()) return false;
    std::unique_lock<std::recursive_mutex> automaton(autoLock_, std::try_to_lock);
    if (!automaton.owns_lock() || !running_) return false;
    HandleConfirmRequest(confirmRequests_.get());
    return true;
}

bool YRPCClass::UseConfirmations() const { return configHandler_ != nullptr && configHandler_->UseConfirmations(); }

// ---- calls ----

bool YRPCClass::NextTransactionId(uint8_t* id) {
    // The caller holds cursorLock_. The search starts after the last id given out, so a freed id
    // is reused as late as possible: with 5 given last and 6 in use the result is 7. It stops
    // after one full round, with the starting id tried last, and stays below kConfigObject.
    const uint8_t start = lastTransactionId_;
    uint8_t candidate = start;
    do {
        candidate = static_cast<uint8_t>((candidate + 1) % kConfigObject);
    } while (calls_.At(candidate) != nullptr && candidate != start);
    lastTransactionId_ = candidate;
    if (calls_.At(candidate) != nullptr) return false;
    *id = candidate;
    return true;
}

unsigned YRPCClass::Call(YRPCSignalQueueC& signal, YRPCAddress address, YRPCCommandCursorC cursor,
                         const YMsgClass* parameters) {
    DebugPrintLevel(3, "YRPCClass::Call wait for configuration\n");
    // Once the configuration has come, no wait (and no kernel call) is needed.
    if (configHandler_ != nullptr && !configHandler_->ConfigurationReceived().IsSet()) {
        // Waits for the configuration or the end of the session, whichever comes first. The
        // outcome, a timeout included, is not checked: NoConfigCall goes ahead and refuses the
        // call if the session has ended.
        pollfd fds[2] = {{configHandler_->ConfigurationReceived().GetHandle(), POLLIN, 0},
                         {ended_.GetHandle(), POLLIN, 0}};
        int index = -1;
        PollWait(fds, 2, kConfigWaitMs, &index);
    }
    DebugPrintLevel(3, "YRPCClass::Call configuration received\n");
    return NoConfigCall(signal, address, cursor, parameters);
}

unsigned YRPCClass::NoConfigCall(YRPCSignalQueueC& signal, YRPCAddress address, YRPCCommandCursorC cursor,
                                 const YMsgClass* parameters) {
    YRPCCallReqFrameC frame;
    if (parameters != nullptr) {
        const uint64_t size = parameters->WideSize();
        const unsigned char* bytes = size <= kMaxParameters ? parameters->Message() : nullptr;
        // Parameters of size zero may come without bytes; for any other size null means that they
        // were too long or could not be encoded.
        if ((size > 0 && bytes == nullptr) || !frame.parameters.SetData(bytes, static_cast<unsigned>(size)))
            return ERROR_SendError;  // a value that does not fit a frame is refused, not cut
    }
    uint8_t id = 0;
    {
        // Held from the choice of the id until the cursor is in the table, so that two callers
        // cannot get the same id.
        CriticalSectionGuardC guard(cursorLock_);
        if (cursorsFinished_) {
            signal.Signal();
            return ERROR_SessionLost;
        }
        if (!NextTransactionId(&id)) return ERROR_NoChannelAvailable;
        frame.SetTransactionId(id);
        frame.objectId.Set(address.objectId);
        frame.methodId.Set(address.methodId);
        DebugPrintLevel(2, "YRPCClass::NoConfigCall: pkgId=%d, objId=%d, methodId=%d\n", id, address.objectId,
                        address.methodId);
        // The engine's copy shares the caller's state: a default one would make a state of its own.
        auto* copy = new (std::nothrow) YRPCCommandCursorC(cursor);
        if (copy == nullptr || !calls_.Adopt(id, copy)) {
            delete copy;
            return ERROR_SendError;
        }
        // The parameter is a copy, but it shares state with the caller's cursor, which is how the
        // caller's one learns its id.
        cursor.Init(this, id, confirmRequests_);
    }
    // The cursor is in the table before the frame goes out, because the worker may receive the
    // answer before this returns.
    const unsigned result = SendFrame(frame, signal);
    if (result != ERROR_Ok) ReleaseTransaction(id);  // the call never went out: free its id
    return result;
}

void YRPCClass::ReleaseTransaction(uint8_t transactionId) {
    CriticalSectionGuardC guard(cursorLock_);
    YRPCCommandCursorC* cursor = calls_.At(transactionId);
    // An id that is no longer in use is ignored, so a repeated release does no harm.
    if (cursor == nullptr) return;
    cursor->Detach();
    calls_.Remove(transactionId);
}

// ---- the callee's side ----

bool YRPCClass::RegisterHandler(YRPCCommandHandlerC* handler) {
    if (handler == nullptr) return false;
    const int object = handler->GetObjectId();
    // The object id travels as one byte, hence 0 to 255.
    if (object < 0 || object > 255) return false;
    CriticalSectionGuardC guard(handlerLock_);
    YRPCCommandHandlerC** slot = handlers_.At(object, true);
    if (slot == nullptr) return false;
    *slot = handler;
    // The table keeps a bare pointer and replaces an earlier handler of the same object. Whoever
    // owns the handler has to unregister it before deleting it.
    handler->SetEngine(this);
    return true;
}

void YRPCClass::UnregisterHandler(YRPCCommandHandlerC* handler) {
    if (handler == nullptr) return;
    CriticalSectionGuardC guard(handlerLock_);
    // The handler threads drop the handler before it leaves the table, and handlerLock_ keeps
    // StartHandler from giving them new tasks for it meanwhile.
    for (int i = threads_.NextUsed(-1); i >= 0; i = threads_.NextUsed(i)) (*threads_.At(i))->KillHandler(handler);
    const int object = handler->GetObjectId();
    YRPCCommandHandlerC** slot = object >= 0 && object <= handlers_.HighestUsed() ? handlers_.At(object) : nullptr;
    // If another handler has since taken the object id, its entry stays.
    if (slot != nullptr && *slot == handler) handlers_.Remove(object);
    handler->SetEngine(nullptr);
}

EventClass* YRPCClass::GetCancelEvent(int transactionId) {
    if (transactionId < 0 || transactionId >= kConfigObject) return nullptr;
    CriticalSectionGuardC guard(cancelLock_);
    // Created on first use and kept for later calls with the same id; StartHandler clears it for
    // each of them.
    return cancelEvents_.At(transactionId, true);
}

YRPCSignalQueueC* YRPCClass::GetConfirmationQueue(int transactionId) {
    // Unlike cancel events, these queues exist for ids from kConfigObject up as well.
    if (transactionId < 0 || transactionId > 255) return nullptr;
    CriticalSectionGuardC guard(confirmationLock_);
    return confirmationQueues_.At(transactionId, true);
}

// Starts a call for a caller who does not wait for the frame to go out; without an engine the
// answer is that of a lost session.
unsigned YRPCCall(YRPCClass* engine, YRPCAddress address, YRPCCommandCursorC cursor, const YMsgClass& parameters) {
    return engine != nullptr ? engine->Call(DefaultSignalQueue, address, cursor, &parameters) : ERROR_SessionLost;
}
