/*
 * Runs the secure channel's thread and offers the locked methods that its owner calls. The thread
 * waits on one set of queues, timer and lower-layer signals, and on waking either runs one
 * automaton step or, if no internal event is queued, passes the signal on to its handler. A step
 * looks up a table cell by state and event, calls its action and stores the next state; actions
 * queue further events. The owner's calls and the steps share the channel lock. Open is
 * asynchronous, with its outcome delivered through events and the result queue, while Send may run
 * its step on the caller's own thread.
 */
#include "net/secure/YSSChannelClass.h"

#include <openssl/rand.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <new>
#include <thread>

#include "foundation/MD5.h"
#include "foundation/PollWait.h"
#include "foundation/Trace.h"
#include "net/secure/YSSSettings.h"

namespace {

constexpr uint32_t kOpenCommand = 1;
// The seed is filled with 2048 / 16 = 128 MD5 digests, the chunk being the 16 bytes of one digest.
constexpr int kSeedBytes = 2048;
constexpr int kSeedChunk = 16;
// After a failed wait the loop pauses before it waits again, so it cannot spin.
constexpr int kFailedWaitPauseMs = 100;

// Atomic, because channels may be created on several threads at once; the first one gets number 1.
std::atomic<uint32_t> objectCounter{0};

}  // namespace

// The order is fixed by what each step needs: the initial stream key before the ciphers are reset
// with it, and the session and the wait set before the thread starts to use them. A bad setting
// does not stop the construction; its text is kept, and Open refuses with it.
YSSChannelClass::YSSChannelClass(uintptr_t key)
    : ChannelBaseClass(key, CH_MODE_MESSAGE, kChannelSize), objectNumber_(++objectCounter) {
    if (!YSSInitialStreamKey(&initialStreamKey_, &settingsError_)) initialStreamKey_ = YSS_DEFAULT_STREAM_KEY;
    keys_.LoadTrustedPeerKey();
    SeedRandomGenerator();
    if (!ResetSession()) settingsError_ = "RC4 is not available: the OpenSSL legacy provider cannot be loaded";
    if (Build()) threadStarted_ = Start();
}

// The thread has to be gone before its wait set is taken apart. The members then leave the set
// while they still exist. If the thread was never started there is nothing to wait for, and an
// endless wait is avoided.
YSSChannelClass::~YSSChannelClass() {
    DetachStep();
    if (threadStarted_) {
        Stop();
        WaitForExit(INFINITE);
    }
    for (BasicSemClass* member :
         std::initializer_list<BasicSemClass*>{&stopEvent_, &timer_, &userCommands_, &hlEvents_, &connectingEvents_,
                                               &negotiationEvents_, &exchangePKeyEvents_, &createSKeyEvents_,
                                               &lower_.MoreData(), &lower_.Incoming(), &lower_.LowerEvents()})
        waitSet_.Remove(member);
    CloseSentCapture();
    CloseReceivedCapture();
}

// Registers everything that can wake the thread. The first member without a valid handle, or that
// the set refuses, ends the work with false, and the constructor then starts no thread.
bool YSSChannelClass::Build() {
    for (BasicSemClass* member : std::initializer_list<BasicSemClass*>{
             &userCommands_, &hlEvents_, &connectingEvents_, &negotiationEvents_, &exchangePKeyEvents_,
             &createSKeyEvents_, &stopEvent_, &lower_.LowerEvents(), &timer_, &lower_.MoreData(), &lower_.Incoming()}) {
        if (member->GetHandle() < 0 || waitSet_.Add(member) != 0) {
            DebugPrintLevelMask(0, TRACE_MASK_YSS, "YSSChannelClass: cannot build its wait set\n");
            return false;
        }
    }
    return true;
}

// Chains MD5 over a small starting block to fill the seed and adds it to OpenSSL's generator. If
// the memory cannot be had, the generator is left as it was.
void YSSChannelClass::SeedRandomGenerator() {
    unsigned char* seed = new (std::nothrow) unsigned char[kSeedBytes];
    if (seed == nullptr) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Time in units of 100 ns, so 1 s and 500 ns give 10000005. The starting block keeps its low
    // 32 bits, the part that changes fastest.
    const uint64_t fileTime = static_cast<uint64_t>(now.tv_sec) * 10000000u + static_cast<uint64_t>(now.tv_nsec) / 100u;
    const uint32_t start[4] = {static_cast<uint32_t>(std::clock()), static_cast<uint32_t>(std::time(nullptr)),
                               static_cast<uint32_t>(fileTime), static_cast<uint32_t>(getpid())};
    // The four 32-bit values make exactly the 16 bytes that the first digest reads; after that,
    // each digest is computed from the one before it.
    const unsigned char* previous = reinterpret_cast<const unsigned char*>(start);
    for (int chunk = 0; chunk < kSeedBytes / kSeedChunk; ++chunk) {
        MD5Context context;
        unsigned char* out = seed + chunk * kSeedChunk;
        MD5Init(&context);
        MD5Update(&context, previous, kSeedChunk);
        MD5Final(out, &context);
        previous = out;
    }
    RAND_seed(seed, kSeedBytes);
    delete[] seed;
}

bool YSSChannelClass::ResetCiphers() {
    // Kept in a variable so that both resets run. Joined directly with &&, a failure of the first
    // would skip the second.
    const bool rsa = keys_.ResetCiphers();
    return data_.ResetCiphers(initialStreamKey_) && rsa;
}

// Back to the state of a new channel: automata, frame mode, flags, keys of
// the run, ciphers and the queues of the run. The own key pair stays.
bool YSSChannelClass::ResetSession() {
    hlState_ = STATE_START;
    connectingState_ = CONNECTING_STATE_START;
    negotiationState_ = NEGOTIATION_STATE_START;
    exchangePKeyState_ = EXCHANGE_PKEY_STATE_START;
    createSKeyState_ = CREATE_SKEY_STATE_START;
    // The user's command queue is not in this list, so an Open that is already queued survives the
    // reset.
    for (EventQueueC<uint32_t>* queue : {&hlEvents_, &connectingEvents_, &negotiationEvents_, &exchangePKeyEvents_,
                                         &createSKeyEvents_})
        queue->Clear();
    StopTimer();
    role_ = 0;
    lower_.ResetFraming();
    sendPending_ = false;
    refusalUnconfirmed_ = false;
    // Negotiation changes local_; the copy of the owner's settings brings back what was asked for.
    local_ = ownerParameters_;
    remote_ = YSSParametersC();
    keys_.Reset();
    const bool ciphers = ResetCiphers();
    handshake_.Reset();
    lower_.DropIncoming();
    data_.Reset();
    return ciphers;
}

// Uses the owner's source if one is set, otherwise OpenSSL. The bytes are put together with the
// lowest first: 01 02 03 04 becomes 0x04030201. The last byte is widened to unsigned before the
// shift, since shifting it into the sign bit of an int must be avoided.
uint32_t YSSChannelClass::DrawRandomValue() {
    if (randomSource_) return randomSource_();
    uint8_t bytes[4] = {};
    RAND_bytes(bytes, sizeof bytes);
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The thread's loop. A result of 3 from the wait means that a member was signaled; anything else
// is reported as an internal error and followed by a pause.
void YSSChannelClass::Run() {
    DebugPrintLevelMask(3, TRACE_MASK_YSS, "YSSChannelClass::Action(void)\n");
    for (;;) {
        const int result = waitSet_.WaitForAny(INFINITE);
        const uintptr_t key = result == 3 ? waitSet_.GetSignaled() : 0;
        // Checked before the lock is taken, so stopping does not depend on who holds the lock.
        if (key == KEY_STOP) break;
        CriticalSectionGuardC guard(channelLock_);
        if (result != 3) {
            SetLastError(YSSE_INTERNAL_ERROR);
            ReportResult(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(kFailedWaitPauseMs));
            continue;
        }
        // While a record is still to be sent, user commands and lower-layer events are looked at
        // on each turn, even if the automata have steps waiting that would otherwise go first.
        if (sendPending_) {
            UserCommandAction();
            lower_.ChannelAction();
        }
        // Events queued by actions go before new input, HL first.
        if (!RunOneStep()) Dispatch(key);
    }
}

// Posts the request and returns without waiting; the destructor waits for the thread to end
// separately.
int YSSChannelClass::Stop() {
    stopEvent_.Post();
    return 1;
}

// Also used by SendStep, so that a send on the caller's thread goes through the same table and
// state as one on the channel's thread.
YSSChannelClass::AutomatonC YSSChannelClass::HLAutomaton() {
    return {&hlEvents_, &hlState_, &YSSAutomatonTable::HL[0][0], HL_STATE_COUNT, HL_EVENT_COUNT, YSSHLStateName,
            YSSHLEventName, "InternalEventAction(void)\n"};
}

// Takes one event from the first queue that has one, and returns false if none has. As the
// high-level queue comes first, an EVENT_ERROR overtakes events still waiting in the phase
// automata.
bool YSSChannelClass::RunOneStep() {
    const AutomatonC automata[] = {
        HLAutomaton(),
        {&connectingEvents_, &connectingState_, &YSSAutomatonTable::Connecting[0][0], CONNECTING_STATE_COUNT,
         CONNECTING_EVENT_COUNT, YSSConnectingStateName, YSSConnectingEventName, "InternalConnectingAction(void)\n"},
        {&negotiationEvents_, &negotiationState_, &YSSAutomatonTable::Negotiation[0][0], NEGOTIATION_STATE_COUNT,
         NEGOTIATION_EVENT_COUNT, YSSNegotiationStateName, YSSNegotiationEventName,
         "InternalNegotiationAction(void)\n"},
        {&exchangePKeyEvents_, &exchangePKeyState_, &YSSAutomatonTable::ExchangePKey[0][0], EXCHANGE_PKEY_STATE_COUNT,
         EXCHANGE_PKEY_EVENT_COUNT, YSSExchangePKeyStateName, YSSExchangePKeyEventName,
         "InternalExchangePKeyAction(void)\n"},
        {&createSKeyEvents_, &createSKeyState_, &YSSAutomatonTable::CreateSKey[0][0], CREATE_SKEY_STATE_COUNT,
         CREATE_SKEY_EVENT_COUNT, YSSCreateSKeyStateName, YSSCreateSKeyEventName,
         " InternalCreateSKeyAction(void)\n"},
    };
    for (const AutomatonC& automaton : automata) {
        if (automaton.queue->Count() > 0) return RunStep(automaton);
    }
    return false;
}

bool YSSChannelClass::RunStep(const AutomatonC& automaton) {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "(%p)%s", static_cast<void*>(this), automaton.runner);
    uint32_t event = 0;
    if (!automaton.queue->Get(event)) return false;
    Apply(automaton, event);
    return true;
}

// One cell of the automaton's table for the event, with the channel lock held.
void YSSChannelClass::Apply(const AutomatonC& automaton, uint32_t event) {
    // The table is flat, with one row per state and one column per event: with 10 events, state 2
    // and event 3 select cell 23. Both numbers are checked first, because an index outside the
    // range would read past the table.
    const uint32_t state = *automaton.state;
    if (state >= automaton.states || event >= automaton.events) {
        DebugPrintLevelMask(4, TRACE_MASK_YSS, "(%p) dropped event %u in state %u\n", static_cast<void*>(this), event,
                            state);
        return;
    }
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "(%p) STATE: ( %u ) %s EVENT: %s -> ", static_cast<void*>(this), state,
                        automaton.stateName(state), automaton.eventName(event));
    automaton.table[state * automaton.events + event].action(*this);
    // The action may have set its own automaton's state: that picks the row.
    const uint32_t after = *automaton.state;
    // Checked again, because the action may have changed the state since the first check.
    if (after < automaton.states) *automaton.state = automaton.table[after * automaton.events + event].next;
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "%s\n", automaton.stateName(*automaton.state));
}

void YSSChannelClass::Dispatch(uintptr_t key) {
    switch (key) {
    case KEY_TIMER: TimerExpired(); break;
    case KEY_USER_COMMAND: UserCommandAction(); break;
    case KEY_MORE_DATA: lower_.MoreDataAction(); break;
    case KEY_INCOMING: lower_.IncomingDataAction(); break;
    case KEY_LOWER_EVENT: lower_.ChannelAction(); break;
    default: break;  // automaton queues emptied meanwhile
    }
}

// An Open counts only in STATE_START. In another state it changes nothing and reports the result
// 0. An empty queue is normal here, since Run also calls this while a send is pending.
void YSSChannelClass::UserCommandAction() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "(%p)UserCommandAction(void)\n", static_cast<void*>(this));
    uint32_t command = 0;
    if (!userCommands_.Get(command) || command != kOpenCommand) return;
    if (hlState_ == STATE_START) SetInternalEvent(EVENT_USER_OPEN);
    else ReportResult(0);
}

// One timer serves the handshake phases, the send retry and the wait for a refusal, so the
// high-level state tells what has expired. It is stopped first; a step that needs it again starts
// it anew.
void YSSChannelClass::TimerExpired() {
    StopTimer();
    switch (hlState_) {
    case STATE_CONNECT: SetInternalConnectingEvent(CONNECTING_EVENT_TIMEOUT); break;
    case STATE_NEGOTIATION_ACTIVE:
    case STATE_NEGOTIATION_PASSIVE: SetInternalNegotiationEvent(NEGOTIATION_EVENT_TIMEOUT); break;
    case STATE_EXCHANGE_PUBLIC_KEY_ACTIVE:
    case STATE_EXCHANGE_PUBLIC_KEY_PASSIVE: SetInternalExchangePKeyEvent(EXCHANGE_PKEY_EVENT_TIMEOUT); break;
    // A stalled session-key phase ends like the others.
    case STATE_CREATE_SESSION_KEY_ACTIVE:
    case STATE_CREATE_SESSION_KEY_PASSIVE: SetInternalCreateSKeyEvent(CREATE_SKEY_EVENT_TIMEOUT); break;
    case STATE_READY_FOR_TRANSPORT:
        // The expiry counts here only if a refused record is still waiting.
        if (data_.RetryQueued()) SetInternalEvent(EVENT_USER_SEND_RETRY);
        break;
    // The refusal was not confirmed in time: the failure ends without it.
    case STATE_END_ERROR:
        if (refusalUnconfirmed_) FinishFailure();
        break;
    default: break;
    }
}

// Passes the transport's confirmation of a handshake frame to the automaton of the current phase;
// in other states it is dropped.
void YSSChannelClass::FrameSent() {
    const uint32_t state = hlState_;
    if (state == STATE_CONNECT) SetInternalConnectingEvent(CONNECTING_EVENT_FRAME_SENT);
    else if (state == STATE_NEGOTIATION_ACTIVE || state == STATE_NEGOTIATION_PASSIVE)
        SetInternalNegotiationEvent(NEGOTIATION_EVENT_FRAME_SENT);
}

// A timeout setting of 0 s arrives here as 0 and is raised to 1 ms, so the timer is still started
// with a real interval.
void YSSChannelClass::StartTimer(uint32_t milliseconds) {
    timer_.Start(static_cast<int>(milliseconds > 0 ? milliseconds : 1));
}

void YSSChannelClass::StopTimer() { timer_.Stop(); }

// Code and text are replaced together, so an old text does not stay beside a new code. With a null
// text, GetLastErrorText falls back to the name of the code. Called with the channel lock held, as
// the text is read under it.
void YSSChannelClass::SetLastError(uint32_t code, const StringC& text) {
    lastError_ = code;
    lastErrorText_ = text;
    if (!text.IsNull()) DebugPrintLevelMask(0, TRACE_MASK_YSS, "YSS: %s\n", text.CStr());
}

void YSSChannelClass::SetTimeoutError(const char* phase, uint32_t seconds) {
    SetLastError(YSSE_COMMUNICATION_ERROR,
                 StringC::Format("the peer did not answer within %u s while %s: the connection is too slow, or the "
                                 "peer does not run the secure channel",
                                 seconds, phase));
}

void YSSChannelClass::ReportResult(uint32_t value) {
    // The value is queued before the event, so an owner woken by CH_CUSTOM finds it with
    // GetResult.
    results_.Put(value);
    SignalEvent_Export(CH_CUSTOM, 0);
}

void YSSChannelClass::SignalEvent_Export(uint32_t code, uint32_t parameter) {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "SignalEvent_Export(%s)\n", ChannelEventName(static_cast<int>(code)));
    QueueEvent(code, parameter);
}

// Puts the event into the queue and runs nothing, so an action can call it in the middle of its
// own step: the rest of that action is finished before the event is handled. The other automata's
// setters work the same way.
void YSSChannelClass::SetInternalEvent(uint32_t event) {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "SetInternalEvent(%s)\n", YSSHLEventName(event));
    hlEvents_.Put(event);
}

void YSSChannelClass::SetInternalConnectingEvent(uint32_t event) {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "SetInternalConnectingEvent(%s)\n", YSSConnectingEventName(event));
    connectingEvents_.Put(event);
}

void YSSChannelClass::SetInternalNegotiationEvent(uint32_t event) {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "SetInternalNegotiationEvent(%s)\n", YSSNegotiationEventName(event));
    negotiationEvents_.Put(event);
}

void YSSChannelClass::SetInternalExchangePKeyEvent(uint32_t event) {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "SetInternalExchangePKeyEvent(%s)\n", YSSExchangePKeyEventName(event));
    exchangePKeyEvents_.Put(event);
}

void YSSChannelClass::SetInternalCreateSKeyEvent(uint32_t event) {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "SetInternalCreateSKeyEvent(%s),HLState %s\n", YSSCreateSKeyEventName(event),
                        YSSHLStateName(hlState_));
    createSKeyEvents_.Put(event);
}

uint32_t YSSChannelClass::GetEvent(uint32_t* parameter) { return TakeEvent(parameter); }

// Queues a copy of the request for sending and returns 1 if the channel is ready for it. A null
// pointer or a length above kMaxSendLength is turned down before anything is queued.
int32_t YSSChannelClass::Send(const uint8_t* data, uint32_t length, uint32_t handle, uint32_t) {
    if (data == nullptr) return 0;
    if (length > kMaxSendLength) {
        DebugPrintLevelMask(1, TRACE_MASK_YSS, "YSS::Send refused: %u bytes is more than one frame carries\n", length);
        return 0;
    }
    if (!data_.QueueUserRecord(data, length, handle)) return 0;
    DebugPrintLevelMask(3, TRACE_MASK_YSS, "YSS::S(%d)=%d\n", static_cast<int>(length), 1);
    CriticalSectionGuardC guard(channelLock_);
    if (hlState_ == STATE_READY_FOR_TRANSPORT) {
        DebugPrintLevelMask(4, TRACE_MASK_YSS, "    SEND       | channel queue len: %d\n", lower_.LowerEventCount());
        sendPending_ = true;
        // The step runs here if nothing is ahead of the record; otherwise the channel's thread
        // gets an event and sends in queue order.
        if (SendsAtOnce()) SendStep();
        else SetInternalEvent(EVENT_USER_SEND);
        return 1;
    }
    DebugPrintLevelMask(1, TRACE_MASK_DEFAULT, "YSS::Send in invalid state: %s\n", YSSHLStateName(hlState_));
    return 0;
}

// The record is the only one waiting and no step of the HL automaton is
// queued before it: its send step may run on the caller's thread.
bool YSSChannelClass::SendsAtOnce() {
    // Send has already queued its record, so a count of 1 means that record alone. With 2, an
    // older one is ahead, and sending now could break the order.
    return hlEvents_.Count() == 0 && !data_.RetryQueued() && data_.UserQueueCount() == 1;
}

// The HL step of EVENT_USER_SEND, run here instead of after a wake-up of the
// channel's thread; with the channel lock held, as the thread runs it. The
// transport may confirm the record during the step (see PostDataConf).
void YSSChannelClass::SendStep() {
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "SetInternalEvent(%s) at once\n", YSSHLEventName(EVENT_USER_SEND));
    // Marks the thread that runs the step, so a confirmation that comes back during it can be
    // recognised. The empty id set afterwards matches no running thread.
    stepThread_ = std::this_thread::get_id();
    Apply(HLAutomaton(), EVENT_USER_SEND);
    stepThread_ = std::thread::id();
}

// True means that the command was queued, not that the channel is open. Success is announced later
// with CH_OPENED and failure through the result queue. A settings error found in the constructor
// is returned here at once.
bool YSSChannelClass::Open(const void*) {
    if (!settingsError_.IsNull()) {
        CriticalSectionGuardC guard(channelLock_);
        SetLastError(YSSE_INTERNAL_ERROR, settingsError_);
        return false;
    }
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "UserCommandQueue->Put()\n");
    return userCommands_.Put(kOpenCommand);
}

// The pointer is tested first, so a null call does not use up a result.
bool YSSChannelClass::GetResult(uint32_t* result) { return result != nullptr && results_.Get(*result); }

bool YSSChannelClass::GetParameters(YSSParametersC* parameters) {
    if (parameters == nullptr) return false;
    CriticalSectionGuardC guard(channelLock_);
    *parameters = local_;
    return true;
}

bool YSSChannelClass::SetParameters(const YSSParametersC* parameters) {
    if (parameters == nullptr) return false;
    CriticalSectionGuardC guard(channelLock_);
    // The owner's copy outlasts a session reset, while local_ is the working copy that negotiation
    // changes.
    lower_.FitReceiveBuffer(parameters->ReceiveBufferSize);
    ownerParameters_ = *parameters;
    local_ = *parameters;
    DebugPrintLevelMask(1, TRACE_MASK_YSS, "SetParameters : HS: %d\n", parameters->HighSecurity);
    return true;
}

// The counts are copied under the lock, so the sent and received figures belong to the same
// moment.
YSSTransferCountsC YSSChannelClass::GetTransferCounts(YSSTransferCountsC* counts) {
    CriticalSectionGuardC guard(channelLock_);
    const YSSTransferCountsC current = data_.Counts();
    if (counts != nullptr) *counts = current;
    return current;
}

// Reads just the code and takes no lock; the text needs the lock, because it is an object that
// SetLastError replaces.
uint32_t YSSChannelClass::GetLastError() {
    const uint32_t code = lastError_;
    DebugPrintLevelMask(4, TRACE_MASK_YSS, "YSSChannelClass::GetLastError() = %s\n", YSSErrorName(code));
    return code;
}

StringC YSSChannelClass::GetLastErrorText() {
    CriticalSectionGuardC guard(channelLock_);
    return lastErrorText_.IsNull() ? StringC(YSSErrorName(lastError_)) : lastErrorText_;
}

// The lock is held while the keys are made, so the channel's thread does no step in the meantime.
bool YSSChannelClass::GenerateRSAKeys() {
    CriticalSectionGuardC guard(channelLock_);
    return keys_.GenerateKeys(local_.RSAKeyBits);
}

bool YSSChannelClass::SetRSAKey(const RSAKeyC* key) {
    if (key == nullptr) return false;
    CriticalSectionGuardC guard(channelLock_);
    return keys_.SetKey(*key);
}

bool YSSChannelClass::GetRSAKey(RSAKeyC* key) {
    CriticalSectionGuardC guard(channelLock_);
    return keys_.GetKey(key);
}

// The key is parsed and encoded again, and that uniform encoding is stored instead of the caller's
// bytes. This happens before the lock is taken, and a key that cannot be read leaves the stored
// one unchanged.
bool YSSChannelClass::SetTrustedPeerKey(const uint8_t* der, uint32_t length) {
    RSAKeyC key;
    BinaryBufferC canonical;
    if (der == nullptr || !key.SetPublicDER(der, static_cast<int>(length)) || !key.GetPublicDER(canonical))
        return false;
    CriticalSectionGuardC guard(channelLock_);
    keys_.SetTrustedPeerKey(canonical);
    return true;
}

void YSSChannelClass::SetAcceptAnyPeerKey(bool accept) {
    CriticalSectionGuardC guard(channelLock_);
    keys_.SetAcceptAnyPeerKey(accept);
}

// An empty source brings back OpenSSL's generator. The source is called from the connecting
// actions, with the channel lock held.
void YSSChannelClass::SetRandomSource(RandomSourceF source) {
    CriticalSectionGuardC guard(channelLock_);
    randomSource_ = std::move(source);
}

// The captures are written during sending and receiving under the same lock, so opening or closing
// one cannot fall into the middle of a write.
bool YSSChannelClass::OpenSentCapture(const char* path) {
    CriticalSectionGuardC guard(channelLock_);
    return data_.OpenSentCapture(path);
}

void YSSChannelClass::CloseSentCapture() {
    CriticalSectionGuardC guard(channelLock_);
    data_.CloseSentCapture();
}

bool YSSChannelClass::OpenReceivedCapture(const char* path) {
    CriticalSectionGuardC guard(channelLock_);
    return data_.OpenReceivedCapture(path);
}

void YSSChannelClass::CloseReceivedCapture() {
    CriticalSectionGuardC guard(channelLock_);
    data_.CloseReceivedCapture();
}
