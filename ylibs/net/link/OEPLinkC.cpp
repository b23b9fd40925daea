/*
 * Runs one OEP link on its own thread. The thread waits for commands, lower channel input, timers
 * and queues, turns each into an event, and RunEvent looks up the action and next state for it in
 * kOEPStateTable. The actions live in establishment_, channels_, data_ and timers_, which share
 * the link's state under mainLock_. User calls come in on other threads, work on the channel
 * records under the locks and leave work in queues that wake the link thread. Received bytes pass
 * through taker_ and Classify before they become events.
 */
#include "net/link/OEPLinkC.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <iterator>
#include <thread>
#include <utility>

#include "foundation/DateTimeC.h"
#include "foundation/PollWait.h"
#include "foundation/Trace.h"
#include "net/link/OEPChannelC.h"
#include "net/link/OEPFrameC.h"
#include "net/link/OEPLowerChannel.h"
#include "net/link/OEPPlainLowerChannelC.h"
#include "net/link/OEPTraceHex.h"
#include "net/transport/ChannelBaseClass.h"
#include "net/transport/DeferredStepsC.h"
#include "net/transport/PacketC.h"

namespace {

// How long the destructor waits for the link thread to end by itself.
constexpr int kStopWaitMs = 120000;
// Longest single wait in ReleaseChannel before it looks at the close again.
constexpr int kReleaseWaitMs = 500;
// Added to the close's own time limit, so that ReleaseChannel outlasts it.
constexpr int kReleaseMarginMs = 1000;
constexpr int kErrorHistoryMax = 4096;
// Less than the maximum, so that a cut leaves room for 409 more characters before the next one.
constexpr int kErrorHistoryKeep = 3687;
// Lower channel events run in one wake of the link thread at most.
constexpr int kLowerEventsPerWake = 32;

// Offsets of the wait keys from the link's key.
enum : int {
    // Each offset must differ from the others, since Dispatch tells the sources apart by it: a
    // signalled key of Key() + 3 is the lower channel.
    KEY_COMMANDS = 1,
    KEY_SEND = 2,
    KEY_LOWER = 3,
    KEY_INTERNAL = 4,
    KEY_INACTIVITY = 5,
    KEY_KEEPALIVE = 6,
    KEY_CLOSE = 7,
    KEY_RESPONSE = 8,
    KEY_CLOSE_TIMER = 9,
};


}  // namespace

// The operation of each action, in the order of OEPActionE.
const OEPLinkC::ActionF OEPLinkC::kActions[] = {
    [](OEPLinkC& l) { l.IgnoreEvent(); },
    [](OEPLinkC& l) { l.StopRequest(); },
    [](OEPLinkC& l) { l.establishment_.StartConfig(); },
    [](OEPLinkC& l) { l.establishment_.AnswerConfig(); },
    [](OEPLinkC& l) { l.establishment_.QuickConfigInd(); },
    [](OEPLinkC& l) { l.establishment_.RefuseConfig(); },
    [](OEPLinkC& l) { l.establishment_.RefuseConfigAndClose(); },
    [](OEPLinkC& l) { l.establishment_.LinkUp(); },
    [](OEPLinkC& l) { l.establishment_.OpenLowerChannel(); },
    [](OEPLinkC& l) { l.establishment_.SecureChannelError(); },
    [](OEPLinkC& l) { l.channels_.OpenChannelRequest(); },
    [](OEPLinkC& l) { l.channels_.OpenInIdle(); },
    [](OEPLinkC& l) { l.channels_.ConnectRequest(); },
    [](OEPLinkC& l) { l.channels_.ListenRequest(); },
    [](OEPLinkC& l) { l.channels_.ConnectReqTimeout(); },
    [](OEPLinkC& l) { l.channels_.ConnectConfirmation(); },
    [](OEPLinkC& l) { l.channels_.ReconnectChannel(); },
    [](OEPLinkC& l) { l.channels_.CloseChannelRequest(); },
    [](OEPLinkC& l) { l.channels_.CloseChannelInIdle(); },
    [](OEPLinkC& l) { l.channels_.OEPChannelClosed(); },
    [](OEPLinkC& l) { l.data_.SendRequest(); },
    [](OEPLinkC& l) { l.data_.IgnoreSend(); },
    [](OEPLinkC& l) { l.data_.ReceiveData(); },
    [](OEPLinkC& l) { l.data_.HandleReceiveResponse(); },
    [](OEPLinkC& l) { l.data_.IgnoreReceiveResponse(); },
    [](OEPLinkC& l) { l.data_.DataConfirmation(); },
    [](OEPLinkC& l) { l.data_.WriteQueueOn(); },
    [](OEPLinkC& l) { l.timers_.AnswerTimerExpired(); },
    [](OEPLinkC& l) { l.timers_.ConfigAnswerTimeout(); },
    [](OEPLinkC& l) { l.timers_.InactivityTimeout(); },
    [](OEPLinkC& l) { l.timers_.KeepAliveTimeout(); },
    [](OEPLinkC& l) { l.timers_.SendKeepAliveConf(); },
    [](OEPLinkC& l) { l.timers_.KeepAliveConfirmation(); },
    [](OEPLinkC& l) { l.UnexpectedFrame(); },
    [](OEPLinkC& l) { l.LinkDown(); },
};

OEPLinkC::OEPLinkC(uintptr_t id, CommunicationBaseClass* tcp, const OEPOptionsC* options)
    : OEPLinkC(id, tcp, options, OEPSecureChannelOpsC{}) {}

// The thread starts last, when the lower channel, the first state and the wait set are in place.
// The constructor returns after Run has set running_ and posted started_.
OEPLinkC::OEPLinkC(uintptr_t id, CommunicationBaseClass* tcp, const OEPOptionsC* options, OEPSecureChannelOpsC secure)
    : CommunicationBaseAsynchClass(id, false),
      tcp_(tcp),
      internalEvents_(KeyAt(KEY_INTERNAL)),
      receiveBuffer_(new uint8_t[kReceiveBufferSize]),
      timers_(*this, KeyAt(KEY_INACTIVITY), KeyAt(KEY_KEEPALIVE)),
      establishment_(*this),
      channels_(*this, KeyAt(KEY_CLOSE)),
      data_(*this, KeyAt(KEY_SEND), KeyAt(KEY_RESPONSE), KeyAt(KEY_CLOSE_TIMER)) {
    DebugPrintLevelMask(1, TRACE_MASK_OEP, "OEPLinkC::OEPLinkC: %X.\n", Hex(this));
    // Null or invalid options leave options_ at its defaults.
    if (options && options->IsValid()) options_ = *options;
    UseMaxData();

    secure_ = std::move(secure);
    // Needs options_ and secure_ filled in first. The result may be null, so later uses test
    // lower_.
    lower_ = CreateOEPLowerChannel(options_, secure_, KeyAt(KEY_LOWER));
    // Null when the lower channel is of another kind.
    plainLower_ = dynamic_cast<OEPPlainLowerChannelC*>(lower_);
    if (lower_) lower_->SetStep([this] { return StepLowerHere(); });
    // The first state depends on the secure option, and with it the column of the state table that
    // the first event meets.
    state_ = options_.secure ? OEP_YSS_IDLE_S : OEP_IDLE_S;
    if (lower_) {
        WaitSet().Add(lower_->GetHandle());
        if (tcp_) tcp_->RegisterChannel(lower_);
    }
    for (BasicSemClass* member : WaitMembers()) WaitSet().Add(member);

    Start();
    started_.Wait(INFINITE);
    started_.Clear();
    DebugPrintLevelMask(1, TRACE_MASK_OEP, "OEPLinkC::OEPLinkC: %X action started\n", Hex(this));
}

OEPLinkC::~OEPLinkC() {
    DebugPrintLevelMask(1, TRACE_MASK_OEP, "OEPLinkC::~OEPLinkC %X: last error: %s\n", Hex(this),
                        OEPErrorName(lastError_));
    // The callback captures this, so it is taken off before anything that it uses goes away.
    if (lower_) lower_->SetStep(nullptr);
    // The stop goes through the event queue and the state table, so it runs on the link thread
    // between two other events and not in the middle of an action.
    PostInternalEvent(OEP_STOP_REQ_E);
    if (!WaitForExit(kStopWaitMs)) {
        DebugPrintLevelMask(1, TRACE_MASK_DEFAULT,
                            "OEPLinkC::~OEPLinkC %X: WaitForExit timeout,State=%s,InternalEvQueue.Count=%d\n",
                            Hex(this), OEPStateName(state_), internalEvents_.Count());
        uint32_t event = 0;
        while (internalEvents_.Get(event)) DebugPrintLevel(0, "Not serviced event: %s\n", OEPEventName(event));
        ThreadClass::Stop();
    }
    DebugPrintLevelMask(1, TRACE_MASK_OEP, "OEPLinkC::~OEPLinkC %X: action stopped", Hex(this));
    data_.TraceLeftovers();

    data_.SendQueue().Clear();
    // The wait set belongs to the base class and outlives these members, so it must let go of them
    // here.
    for (BasicSemClass* member : WaitMembers()) WaitSet().Remove(member);
    // The delay timers call back into the queues: they go first.
    channels_.StopDelayTimers();
    for (OEPChannelC* record : records_) {
        // The record belongs to the link, the channel to its user. The channel lives on and must
        // lose its pointer to this link.
        record->channel->SetTransport(nullptr);
        delete record;
    }
    records_.clear();
    if (lower_) {
        // Wait set and connection both know the lower channel, so both release it before it is
        // deleted.
        WaitSet().Remove(lower_->GetHandle());
        if (tcp_) tcp_->ReleaseChannel(lower_);
        delete lower_;
    }
    delete[] receiveBuffer_;
    DebugPrintLevelMask(1, TRACE_MASK_OEP, "OEPLinkC::~OEPLinkC %X out\n", Hex(this));
}

// ---- options and the transport slots without a meaning here

bool OEPLinkC::SetOptions(const void* options) {
    // The caller must pass an OEPOptionsC; the cast cannot check it.
    const auto* wanted = static_cast<const OEPOptionsC*>(options);
    if (!wanted || !wanted->IsValid()) return false;
    CriticalSectionGuardC guard(mainLock_);
    // Compares the new options with the current ones, so it has to run before options_ is
    // overwritten.
    timers_.OptionsChanging(*wanted, options_);
    OEPOptionsC next = *wanted;
    // These three values describe the peer and the link's outcome. They are kept, whatever the
    // caller's copy holds.
    next.peerByte24 = options_.peerByte24;
    next.peerIdent = options_.peerIdent;
    next.refusal = options_.refusal;
    options_ = next;
    UseMaxData();
    return true;
}

bool OEPLinkC::GetOptions(void* options) {
    if (!options) return false;
    CriticalSectionGuardC guard(mainLock_);
    *static_cast<OEPOptionsC*>(options) = options_;
    return true;
}

// The address is ignored, as the link runs over the connection given to the constructor.
bool OEPLinkC::Connect(const char*) { return CommunicationBaseAsynchClass::Connect(nullptr); }

bool OEPLinkC::Listen() { return false; }

bool OEPLinkC::Disconnect() { return false; }

bool OEPLinkC::Close() { return false; }

bool OEPLinkC::Reject(uint32_t) { return false; }

void OEPLinkC::SetDebugLevel(int32_t level) {
    CommunicationBaseAsynchClass::SetDebugLevel(level);
    // A level of 0 or less reaches the base class alone and leaves the trace stream as it is.
    if (level <= 0) return;
    DebugStreamC::Enable(1);
    SetDebugLevelMask(level, TRACE_MASK_DEFAULT);
}

StringC OEPLinkC::GetName() { return "OEPLinkC"; }

// Asked at every channel event of a busy user: it does not wait for the link's thread.
uint32_t OEPLinkC::GetMaxPacketSize() { return maxPacketSize_; }

// Hands the size limit to the two places that keep their own copy of it. Call it after a change of
// options_, or the taker would go on judging DATA lengths by the old limit.
void OEPLinkC::UseMaxData() {
    taker_.SetMaxData(options_.maxData);
    maxPacketSize_ = options_.maxData;
}

uint32_t OEPLinkC::GetPortConnections(uint16_t port) {
    CriticalSectionGuardC guard(mainLock_);
    return channels_.PortConnections(port);
}

StringC OEPLinkC::GetErrorHistory() const {
    // The history has a lock of its own, so reading it does not wait for an action that holds
    // mainLock_.
    CriticalSectionGuardC guard(errorLock_);
    return errorHistory_;
}

// ---- user operations

bool OEPLinkC::RegisterChannel(ChannelBaseClass* channel) {
    if (!channel || !channel->IsMessageMode()) {
        DebugPrintLevel(0,
                        "----- ERROR: OEPLinkC::RegisterChannel failed: OEP accepts only channels of CH_MODE_MESSAGE "
                        "type!!!\n");
        return false;
    }
    // tableLock_ is taken before mainLock_, as in the other user calls that need both. The reverse
    // order could deadlock with them.
    CriticalSectionGuardC table(tableLock_);
    CriticalSectionGuardC main(mainLock_);
    return channels_.Register(channel);
}

bool OEPLinkC::OpenChannel(ChannelBaseClass* channel, const void* openData) {
    const auto* request = static_cast<const OEPOpenRequestC*>(openData);
    CriticalSectionGuardC table(tableLock_);
    CriticalSectionGuardC main(mainLock_);
    return channels_.Open(channel, request);
}

bool OEPLinkC::CloseChannel(ChannelBaseClass* channel) {
    CriticalSectionGuardC table(tableLock_);
    CriticalSectionGuardC main(mainLock_);
    return channels_.Close(channel);
}

// Works in three phases: ask an open channel to close, wait for that with both locks left, then
// look the record up again and delete it. The wait is bounded, so the record goes even when the
// close does not finish in time.
bool OEPLinkC::ReleaseChannel(ChannelBaseClass* channel) {
    DebugPrintLevelMask(1, TRACE_MASK_OEP, "OEPLinkC::ReleaseChannel %X in\n", Hex(channel));
    CriticalSectionGuardC table(tableLock_);
    bool waitForClose = false;
    {
        CriticalSectionGuardC main(mainLock_);
        OEPChannelC* record = FindByChannel(channel);
        if (!record) {
            DebugPrintLevelMask(1, TRACE_MASK_OEP, "OEPLinkC::ReleaseChannel failed - channel not found\n");
            return false;
        }
        // An urgent close, or a channel that is not open, goes straight to the removal.
        waitForClose = !urgentClose_ && record->Opened;
        // A close already under way is not asked for twice.
        if (waitForClose && !channels_.IsClosePending(record)) channel->Close();
    }
    if (waitForClose) {
        // Both locks are left, so that the link thread can run the close.
        tableLock_.Leave();
        LogSinkWrite(TempFormat("%x closing\n", Hex(channel)), false);
        // Fixed once before the loop, so that repeated wake-ups cannot stretch the total wait.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kCloseWaitLimitMs + kReleaseMarginMs);
        for (int attempt = 0;; ++attempt) {
            {
                CriticalSectionGuardC main(mainLock_);
                // Looked up afresh in each round: with the locks left, another thread may have
                // deleted the record, and an old pointer would dangle.
                OEPChannelC* record = FindByChannel(channel);
                if (!record || !channels_.IsClosePending(record)) break;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                    std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            // The event is shared by the link's channels, and another waiter may clear it first.
            // The cap of 500 ms makes this thread look again all the same.
            channels_.CloseDone().Wait(static_cast<int>(std::min<int64_t>(left.count(), kReleaseWaitMs)));
            channels_.CloseDone().Clear();
            DebugPrintLevelMask(2, TRACE_MASK_OEP, "Waiting for close on release (0x%x) %d", Hex(channel), attempt);
        }
        LogSinkWrite(TempFormat("%x closing complete\n", Hex(channel)), false);
        tableLock_.Enter();
    }
    CriticalSectionGuardC main(mainLock_);
    OEPChannelC* record = FindByChannel(channel);
    // Another call removed the record during the wait. The channel is still cut off, and the
    // release counts as done.
    if (!record) {
        DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "OEPLinkC::ReleaseChannel failed - Remove failed\n");
        channel->SetTransport(nullptr);
        return true;
    }
    DebugPrintLevelMask(2, TRACE_MASK_OEP, "OEPLinkC::ReleaseChannel:0x%x (%d/%d, id=%d)\n", Hex(channel),
                        record->LChannel, record->RChannel, record->id);
    // Out of the table first, so that no search can find the record while it is taken apart.
    RemoveRecord(record);
    // Delays are kept by local channel number. One left running could fire for a later channel
    // that gets the same number.
    channels_.CancelReconnectDelay(record->LChannel);
    channel->SetTransport(nullptr);
    delete record;
    DebugPrintLevelMask(1, TRACE_MASK_OEP, "OEPLinkC::ReleaseChannel %X out\n", Hex(channel));
    return true;
}

bool OEPLinkC::GetChannelInfo(ChannelBaseClass* channel, void* info) {
    CriticalSectionGuardC table(tableLock_);
    CriticalSectionGuardC main(mainLock_);
    const OEPChannelC* record = FindByChannel(channel);
    if (!record || !info) return false;
    auto* out = static_cast<OEPChannelInfoC*>(info);
    out->port = record->port;
    out->LChannel = record->LChannel;
    out->RChannel = record->RChannel;
    out->History = record->History;
    return true;
}

int32_t OEPLinkC::Send(const uint8_t* data, uint32_t length, uint32_t handle, uint32_t, ChannelBaseClass* from,
                       uint8_t* closed) {
    // Set to 1 for a registered channel that is not open. Other failures return 0 with *closed
    // still 0, so the caller can tell the two apart.
    if (closed) *closed = 0;
    CriticalSectionGuardC main(mainLock_);
    if (state_ != OEP_ONLINE_S) {
        ReportError(StringC("OEP error: Send in invalid state: $1\n").Arg(OEPStateName(state_)));
        return 0;
    }
    OEPChannelC* record = FindByChannel(from);
    if (!record) {
        ReportError("Invalid channel for SEND\n");
        return 0;
    }
    if (!record->Opened) {
        DebugPrintLevelMask(1, TRACE_MASK_OEP, "OEPLinkC::Send(%d:%d):%X %X,%d, port=%d for closed channel!\n",
                            record->LChannel, length, Hex(this), Hex(from), handle, record->port);
        if (closed) *closed = 1;
        return 0;
    }
    // Tested after the open state, so an empty send on a closed channel still reports closed.
    if (length == 0 || !data) return 0;
    return data_.Send(data, length, handle, record);
}

int32_t OEPLinkC::ReceiveResponse(uint32_t handle) {
    // Takes tableLock_ and not mainLock_, so that a response need not wait for an action in
    // progress on the link thread.
    CriticalSectionGuardC table(tableLock_);
    if (state_ != OEP_ONLINE_S) {
        LogSinkWrite(
            StringC("OEPLinkC($1)::ReceiveResponse on closed link\n").Arg(static_cast<int>(Hex(this)), 16).CStr(),
            false);
        return 0;
    }
    const int32_t taken = data_.ReceiveResponse(handle);
    // On a thread that steps the link's lower channel, the link's step that
    // follows this one sends the DATA_CONF, with every other response given
    // meanwhile; elsewhere the link thread does.
    if (taken && !(lower_ && lower_->DeferStep())) data_.AnnounceResponses();
    return taken;
}

uint32_t OEPLinkC::NextSendHandle() {
    // User threads and the link thread draw from one series, hence the separate lock.
    std::lock_guard<std::mutex> guard(sendHandleLock_);
    const uint32_t handle = sendHandle_;
    // The wrap skips 0: after 0xFFFFFFFF comes 1.
    if (++sendHandle_ == 0) sendHandle_ = 1;
    return handle;
}

// ---- the link thread

void OEPLinkC::Run() {
    // Set before the post, so that running_ is already true when the constructor returns.
    running_ = true;
    started_.Post();
    timers_.CancelAnswer();
    while (running_) {
        // The answer timer is no member of the wait set: it is the time-out of this wait. Result 3
        // means a signalled member, 2 that the time-out passed.
        const int result = WaitSet().WaitForAny(timers_.AnswerTimeout());
        // Declared before the lock guard and so destroyed after it. Swapping the two lines would
        // run the users' steps with mainLock_ held.
        DeferredStepsC usersSteps;  // run once the lock below is left
        CriticalSectionGuardC main(mainLock_);
        if (result == 3) {
            Dispatch(WaitSet().GetSignaled());
        } else if (result == 2) {
            // Cancelled before the event runs, so that the action can arm the timer anew.
            timers_.CancelAnswer();
            RunEvent(OEP_ANSWER_TIMEOUT_E);
        } else {
            DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "OEPLinkC: wait failed: %d\n", result);
            // Keeps a wait that fails again and again from spinning at full speed.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

void OEPLinkC::Dispatch(uintptr_t key) {
    switch (static_cast<intptr_t>(key - Key())) {
        case KEY_COMMANDS:
            HandleCommand();
            break;
        case KEY_LOWER:
            HandleLowerEvent();
            break;
        case KEY_INTERNAL: {
            uint32_t event = 0;
            if (internalEvents_.Get(event)) RunEvent(event);
            else ReportError("OEP: Internal event reported but queue is empty\n");
            break;
        }
        case KEY_SEND:
            // A close that waits beside the send goes first, so that steady sending does not hold
            // it back.
            if (channels_.CloseQueue().Count() > 0) RunEvent(OEP_CMD_CLOSE_CHANNEL_E);
            RunEvent(OEP_CMD_SEND_E);
            break;
        case KEY_INACTIVITY:
            timers_.Inactivity().Stop();  // a fired timer stays signalled until stopped
            RunEvent(OEP_INACTIV_TIMEOUT_E);
            break;
        case KEY_KEEPALIVE:
            timers_.KeepAlive().Stop();
            RunEvent(OEP_KEEPALIVE_TIMEOUT_E);
            break;
        case KEY_CLOSE:
            RunEvent(OEP_CMD_CLOSE_CHANNEL_E);
            break;
        case KEY_RESPONSE:
            RunEvent(OEP_RECEIVE_RESP_E);
            break;
        case KEY_CLOSE_TIMER:
            // Called directly, not as an event of the state table.
            data_.CloseTimerExpired();
            break;
        default:
            DebugPrintLevelMask(0, TRACE_MASK_DEFAULT, "unserviced event source: %lx\n",
                                static_cast<unsigned long>(key));
            break;
    }
}

void OEPLinkC::HandleCommand() {
    uint32_t command = 0;
    // A wake-up without a command in the queue does nothing.
    if (!TakeCommand(&command)) return;
    if (command != COMM_CMD_CONNECT) {
        ReportError("Unknown OEP command\n");
        return;
    }
    // LinkDown set this flag. It must be off before the new connection's first input, which would
    // otherwise be thrown away.
    dropInput_ = false;
    RunEvent(OEP_CMD_CONNECT_E);
}

// The lower channel's queued events in one wake, in their order; an
// internal event that one of them posts is run before the next.
void OEPLinkC::HandleLowerEvent() {
    // Picks up the responses that ReceiveResponse left unannounced, before new input adds more.
    if (data_.ResponsesQueued()) {
        RunEvent(OEP_RECEIVE_RESP_E);
        data_.AnnounceResponses();  // what the state left waits for the link thread
    }
    // The limit gives the other members of the wait set their turn under steady input.
    for (int taken = 0; taken < kLowerEventsPerWake; ++taken) {
        // The test is skipped for the first event, so a call takes at least one when one is
        // queued.
        if (taken > 0 && !internalEvents_.LooksEmpty()) return;
        uint32_t parameter = 0;
        const uint32_t event = lower_->GetEvent(&parameter);
        if (event == CH_NONE) return;
        RunLowerEvent(event);
    }
}

// Only while the link thread runs and is not in the table (both locks are
// only tried: the connection's thread never waits for the link here), with
// no internal event to run first, and while no answer is awaited: the link
// thread's wait measures the answer time-out from its last wake-up, so it
// takes the input itself then. A step that arms the answer timer leaves the
// event set, and the link thread's next wait has the time-out.
bool OEPLinkC::StepLowerHere() {
    if (!tableLock_.TryEnter()) return false;
    bool done = false;
    if (mainLock_.TryEnter()) {
        if (running_ && internalEvents_.LooksEmpty() && timers_.AnswerTimeout() == INFINITE) {
            HandleLowerEvent();
            // True means that nothing is left for the link thread. With 40 events queued at most
            // 32 run here, so the result is false and the link thread takes the rest.
            done = !lower_->EventsQueued() && timers_.AnswerTimeout() == INFINITE;
        }
        mainLock_.Leave();
    }
    tableLock_.Leave();
    return done;
}

void OEPLinkC::RunLowerEvent(uint32_t event) {
    switch (event) {
        case CH_DATA_IND:
            // Input does not become an event here: its frames do, one by one.
            ReceiveTrChannelData();
            break;
        case CH_DATA_CONF:
            RunEvent(OEP_CH_DATA_CONF_E);
            break;
        case CH_OPENED:
            RunEvent(OEP_CH_OPENED_E);
            break;
        case CH_CLOSED:
            // Losing the lower channel is treated as an error of the whole link.
            RunEvent(OEP_CHANNEL_ERROR_E);
            break;
        case CH_CUSTOM: {
            uint32_t result = 0;
            // A result other than 1 raises no event.
            if (OEPSecureTakeResult(secure_, lower_, &result) && result == 1) RunEvent(OEP_CHANNEL_ERROR_E);
            break;
        }
        default:
            ReportError("OEP: Channel event not handled\n");
            break;
    }
}

void OEPLinkC::RunEvent(uint32_t event) {
    static_assert(std::size(kActions) == static_cast<size_t>(OEPActionE::Count), "one operation per action");
    // Run and StepLowerHere already hold this lock when they get here, so it must let its owner
    // enter again.
    CriticalSectionGuardC main(mainLock_);
    const uint32_t old = state_;
    // Both values index the state table, so one out of range is dropped before the lookup.
    if (old >= OEP_STATE_COUNT || event >= OEP_EVENT_COUNT) return;
    DebugPrintLevelMask(4, TRACE_MASK_OEP, "%X %s : %s\n", Hex(this), OEPStateName(old), OEPEventName(event));
    lastEvent_ = event;
    const OEPTransitionC& cell = kOEPStateTable[event][old];
    // The action still sees the old state. It should post follow-up events and not call RunEvent
    // itself, because the line below would overwrite the state that the inner call had set.
    kActions[static_cast<int>(cell.action)](*this);
    state_ = cell.next;  // an action cannot choose the next state
    // The owner hears of the outcome once the state is the new one.
    for (uint32_t code : reports_) QueueCommEvent(code, 0);
    reports_.clear();
    DebugPrintLevelMask(4, TRACE_MASK_OEP, "%X %s\n", Hex(this), OEPStateName(cell.next));
    if (old != OEP_IDLE_S && cell.next == OEP_IDLE_S)
        DebugPrintLevelMask(2, TRACE_MASK_OEP, "OEPLinkC(%x) Terminal state reached: %s -> %s : OEP_IDLE_S\n",
                            Hex(this), OEPStateName(old), OEPEventName(event));
}

// Also runs the events that are posted while it works, until the queue is empty.
void OEPLinkC::RunInternalEvents() {
    uint32_t event = 0;
    while (internalEvents_.Get(event)) RunEvent(event);
}

void OEPLinkC::PostInternalEvent(uint32_t event) {
    // Queued and not run at once, so the event meets the state that the current action leads to.
    internalEvents_.Put(event);
    if (event == OEP_PROTOCOL_ERROR_E) DebugPrintLevel(0, "OEP_PROTOCOL_ERROR_E\n");
}

// Reads the lower channel until it is empty and runs the frames it carries.
void OEPLinkC::ReceiveTrChannelData() {
    while (lower_) {
        uint32_t length = kReceiveBufferSize;
        uint32_t handle = 0;
        if (!lower_->Receive(receiveBuffer_, &length, &handle, nullptr)) return;
        // Kept for the error text alone, which tells where in the stream a bad frame lay.
        const uint32_t before = bytesReceived_;
        bytesReceived_ += length;
        // Stored before the frames are run, so that data_ knows the packet a DATA came in.
        data_.SetLowerHandle(handle);
        // The bytes are already copied, so the lower channel gets its response before they are
        // framed.
        lower_->ReceiveResponse(handle);
        // After a link loss the loop goes on reading, which empties the lower channel, but frames
        // nothing.
        if (dropInput_) continue;
        if (!FeedFrames(receiveBuffer_, static_cast<int>(length), before)) return;
    }
}

// Frames one received packet; false after a protocol error or a link loss,
// which drop the rest of the packet.
bool OEPLinkC::FeedFrames(const uint8_t* data, int length, uint32_t bytesBefore) {
    int at = 0;
    // One packet may hold several frames or a part of one. With a 3-byte DATA_CONF and 10 bytes of
    // a 20-byte DATA, the first pass uses 3 bytes and runs an event; the second uses 10 and stops.
    // The taker keeps them for the next packet.
    while (at < length) {
        int used = 0;
        const bool complete = taker_.Put(data + at, length - at, &used);
        at += used;
        bool error = false;
        bool invalidFrame = false;
        if (complete) {
            // Goes in as the room in frame_ and comes back as the frame's length.
            frameLength_ = kFrameSize;
            if (!taker_.GetLastFrame(frame_, &frameLength_)) {
                ReportError(StringC::Format(
                    "GetLastFrame failed after FrameCompleted!!!.\nChannel event: %s (%d), PacketBufferLen=%d\n",
                    OEPEventName(lastEvent_), lastEvent_, taker_.Fill()));
                ReportError("Framer log: " + taker_.GetLog() + "\n");
                taker_.Reset();
                error = true;
            } else {
                // The frame now lies in frame_, so the taker can be emptied before the event runs.
                taker_.Reset();
                const int event = Classify();
                // Classify has already given the protocol error as the event, so it runs once
                // below and is not raised again with error.
                invalidFrame = event == OEP_PROTOCOL_ERROR_E;
                if (event >= 0) RunEvent(static_cast<uint32_t>(event));
            }
        } else if (taker_.HasError()) {
            ReportError("Framer log: " + taker_.GetLog() + "\n");
            taker_.Reset();
            error = true;
        }
        // A framing error has had no event so far, unlike a bad frame that Classify found.
        if (error) RunEvent(OEP_PROTOCOL_ERROR_E);
        // What this frame caused is finished before the next frame of the packet is looked at.
        RunInternalEvents();
        if (error || invalidFrame) {
            DebugPrintLevel(0, "OEPLinkC::ReceiveTrChannelData: protocol error\n");
            if (invalidFrame)
                ReportError(StringC::Format("%d:Invalid frame. Total received: %d, at: %d/%d [%x]\n", getpid(),
                                            bytesReceived_, bytesBefore, at, length > 1 ? data[1] : 0));
            return false;
        }
        // The event may have taken the link down; the rest of the packet then belongs to the lost
        // link.
        if (dropInput_ || !complete) break;
    }
    return !dropInput_;
}

// The event of the received frame, by the code in its first byte; -1 for none.
int OEPLinkC::Classify() {
    if (frameLength_ < 1) {
        lastError_ = OEP_ERR_INVALID_FRAME;
        return OEP_PROTOCOL_ERROR_E;
    }
    const uint8_t code = frame_[0] & 0x0F;
    // Relies on five events in a row in the order of the frame codes: code 3, DATA, gives
    // OEP_CONNECT_REQ_E + 3.
    if (code <= OEP_FRAME_DATA_CONF) return OEP_CONNECT_REQ_E + code;
    // The event depends on what the frame offers, so the establishment part chooses it.
    if (code == OEP_FRAME_CONFIG_IND) return establishment_.CheckOptions();
    if (code == OEP_FRAME_KEEPALIVE) {
        const uint8_t high = frame_[0] >> 4;
        if (high == 0) return OEP_KEEPALIVE_REQ_E;
        if (high == 1) return OEP_KEEPALIVE_CONF_E;
        return -1;  // a high nibble of 2 or more is ignored
    }
    lastError_ = OEP_ERR_INVALID_FRAME;
    ReportError("OEP invalid frame: " + OEPDumpText(frame_, frameLength_) + "\n");
    return OEP_PROTOCOL_ERROR_E;
}

// ---- helpers of the actions

void OEPLinkC::ReportError(const StringC& text) {
    CriticalSectionGuardC guard(errorLock_);
    DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "%s", text.CStr());
    DateTimeC now;
    now.SetNow();
    const char* time = now.ToString();
    // ToString may give null, which becomes an empty time.
    errorHistory_ += StringC(time ? time : "") + " " + text;
    if (errorHistory_.Length() > kErrorHistoryMax) errorHistory_ = errorHistory_.Right(kErrorHistoryKeep);
}

// Sends a whole frame under a new handle. False when the frame has no bytes, there is no lower
// channel or that channel takes nothing.
bool OEPLinkC::SendFrame(OEPFrameC& frame, uint32_t* handle) {
    const unsigned char* message = frame.Message();
    const uint16_t size = frame.Size();
    if (!message || size == 0 || !lower_) return false;
    const uint32_t sendHandle = NextSendHandle();
    // Filled in before the send, so the caller has the handle even when the send fails.
    if (handle) *handle = sendHandle;
    return lower_->Send(message, size, sendHandle, 1) > 0;
}

// Collects the code; RunEvent passes it on after the state change.
void OEPLinkC::ReportComm(uint32_t code) { reports_.push_back(code); }

OEPChannelC* OEPLinkC::FindByChannel(ChannelBaseClass* channel) const {
    for (OEPChannelC* record : records_)
        if (record->channel == channel) return record;
    return nullptr;
}

// Gives null once the record is gone, so an id can be kept where a pointer would dangle.
OEPChannelC* OEPLinkC::FindById(uint32_t id) const {
    for (OEPChannelC* record : records_)
        if (record->id == id) return record;
    return nullptr;
}

// Both numbers must match on an open record, so a frame meant for an earlier connection with
// another remote number finds nothing.
OEPChannelC* OEPLinkC::FindOpened(uint8_t lChannel, uint8_t rChannel) const {
    for (OEPChannelC* record : records_)
        if (record->Opened && record->LChannel == lChannel && record->RChannel == rChannel) return record;
    return nullptr;
}

void OEPLinkC::RemoveRecord(OEPChannelC* record) {
    // Takes the record out of the list without deleting it; that stays with the caller.
    records_.erase(std::remove(records_.begin(), records_.end(), record), records_.end());
}

void OEPLinkC::IgnoreEvent() { DebugPrintLevelMask(4, TRACE_MASK_OEP, "OEP event ignored!\n"); }

void OEPLinkC::StopRequest() {
    lastError_ = OEP_ERR_USER_REQUEST;
    // Run finishes the current pass and then leaves its loop.
    running_ = false;
}

void OEPLinkC::UnexpectedFrame() {
    const int code = frameLength_ > 0 ? frame_[0] & 0x0F : 0;
    // Set before LinkDown, which fills in its own code when none is there yet.
    lastError_ = OEP_ERR_UNEXPECTED_FRAME;
    ReportError(StringC::Format("OEP Error: UNEXPECTED FRAME: %d in state %s. State log: %s\n", code,
                                OEPStateName(state_), ""));
    LinkDown();
}

// Timers stop first, then the channels close, then the connection. The lower channel object stays
// until the destructor, and a later connect command lifts dropInput_ again.
void OEPLinkC::LinkDown() {
    timers_.StopAll();
    channels_.CloseAllOnLinkDown();
    if (tcp_) tcp_->Close();
    if (lastError_ == OEP_ERR_NONE) lastError_ = OEP_ERR_LINK_DOWN;
    dropInput_ = true;  // what the lower channel still holds belongs to the lost link
    ReportComm(COMM_DISCONECTED);
}

// The wait set serves its ready members from a rotating start in this order.
std::array<BasicSemClass*, 7> OEPLinkC::WaitMembers() {
    // Constructor and destructor both walk this list, so a new source added here is also removed
    // again. It needs its own key and a case in Dispatch. The lower channel is handled apart
    // because it may be null.
    return {&internalEvents_, &timers_.Inactivity(), &timers_.KeepAlive(), &data_.CloseTimer(),
            &channels_.CloseQueue(), &data_.ResponsesQueue(), &data_.SendQueue()};
}
