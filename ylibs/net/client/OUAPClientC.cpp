/*
 * Logs a client in over a message channel by running a state machine on its own thread. Run waits
 * for channel events, the response timer, posted events and the stop request, and turns each into
 * an event for RunEvent, which looks up the transition, runs its action and then changes state.
 * Actions send the next message and arm the timer, or put a result in the queue and signal this
 * object. lock_ guards the login data, state, errors and receive buffer; the result queue has its
 * own lock, taken inside lock_ and never the other way round.
 */
#include "net/client/OUAPClientC.h"

#include <climits>
#include <cstring>

#include "foundation/Trace.h"
#include "net/client/OUAPAccessConfC.h"
#include "net/client/OUAPAccessReqC.h"
#include "net/client/OUAPAuthConfC.h"
#include "net/client/OUAPAuthRejectC.h"
#include "net/client/OUAPAuthReqC.h"
#include "net/client/OUAPDigest.h"
#include "net/link/OEPLinkC.h"
#include "net/transport/ChannelClass.h"

namespace {

constexpr int kBackOffMs = 100;

}  // namespace

OUAPClientC::OUAPClientC(uintptr_t resultKey, OEPLinkC* link, uint16_t port)
    : EventClass(resultKey), protocol_(link, CH_MODE_MESSAGE, kChannelSize), link_(link), loginData_(port) {
    waitSet_.Add(&stop_);
    waitSet_.Add(&responseTimer_);
    waitSet_.Add(&events_);
    waitSet_.Add(Channel()->GetHandle());
    // Comes after the wait set is filled, because the thread waits on that set.
    Start();
    DebugPrintLevel(2, "OUAPClientC created\n");
}

OUAPClientC::~OUAPClientC() {
    stop_.Post();
    // The thread uses the wait set and the members, so it must have ended before anything is taken
    // apart.
    WaitForExit(INFINITE);
    waitSet_.Delete(KEY_STOP);
    waitSet_.Delete(KEY_TIMER);
    waitSet_.Delete(KEY_EVENTS);
    waitSet_.Delete(KEY_CHANNEL);
}

void OUAPClientC::SetLoginData(const OUAPLoginDataC& data) {
    CriticalSectionGuardC guard(lock_);
    // Each step reads the login data when it runs, so a change during a login reaches the steps
    // still to come, while the port is read once in StartAuthentication.
    loginData_ = data;
}

void OUAPClientC::GetLoginData(OUAPLoginDataC& data) {
    CriticalSectionGuardC guard(lock_);
    data = loginData_;
}

bool OUAPClientC::StartAuthentication() {
    OEPOpenRequestC request{};
    {
        CriticalSectionGuardC guard(lock_);
        request.port = loginData_.port;
        // Armed before the open, so the timeout also covers a channel that never opens; it reads
        // loginData_ and so needs the lock.
        ArmResponseTimer();
    }
    request.mode = OEP_OPEN_CALL;
    const bool accepted = Channel()->Open(&request);
    DebugPrintLevel(2, "OUAPClientC start authentication: %d\n", accepted ? 1 : 0);
    // A refused open never brings CH_OPENED: report it as a channel closed before opening.
    if (!accepted) PostEvent(CHANNEL_CLOSED_E);
    return accepted;
}

uint32_t OUAPClientC::GetResult() {
    // The same lock covers the queue, the count and the signal. Otherwise Clear could wipe out the
    // Post of a result added just after the count was found to be 0.
    CriticalSectionGuardC guard(results_.Lock());
    uint32_t result = OUAPC_NO_RESULT;
    if (resultCount_ > 0) {
        result = results_.Oldest()->value;
        results_.RemoveOldest();
        --resultCount_;
    }
    // The object stays signalled while results remain: with two queued, the first call leaves the
    // signal and the second clears it.
    if (resultCount_ == 0) Clear();
    return result;
}

bool OUAPClientC::GetSessionValues(uint32_t* word1, uint32_t* word2) {
    CriticalSectionGuardC guard(lock_);
    // Both outputs stay untouched before authentication; afterwards either pointer may be null.
    if (state_ != OUAPC_AUTHENTICATED_S) return false;
    if (word1) *word1 = sessionWord1_;
    if (word2) *word2 = sessionWord2_;
    return true;
}

// Hands the event to Run's thread instead of running it on the caller's. Actions use it too, so a
// follow-up event meets the state set after the current transition.
void OUAPClientC::PostEvent(uint32_t event) { events_.Put(event); }

uint32_t OUAPClientC::GetState() {
    CriticalSectionGuardC guard(lock_);
    return state_;
}

uint32_t OUAPClientC::GetErrorLow() {
    CriticalSectionGuardC guard(lock_);
    return errorLow_;
}

uint32_t OUAPClientC::GetErrorHigh() {
    CriticalSectionGuardC guard(lock_);
    return errorHigh_;
}

void OUAPClientC::Run() {
    while (running_) {
        if (waitSet_.WaitForAny(INFINITE) != 3) {
            BackOff();
            continue;
        }
        switch (waitSet_.GetSignaled()) {
            case KEY_CHANNEL:
                TakeChannelEvent();
                break;
            case KEY_TIMER:
                responseTimer_.Stop();  // a fired timer stays signalled until stopped
                RunEvent(RESPONSE_TIMEOUT_E);
                break;
            case KEY_STOP:
                RunEvent(STOP_REQ_E);
                break;
            case KEY_EVENTS: {
                uint32_t event = 0;
                // Takes one event per wake-up; an empty queue runs nothing.
                if (events_.Get(event)) RunEvent(event);
                break;
            }
            default:
                break;
        }
    }
}

// A wait set that keeps failing must not spin.
void OUAPClientC::BackOff() {
    DebugPrintLevel(0, "OUAPClientC: wait failed\n");
    // Waiting on the stop event rather than sleeping lets a stop request cut the pause short.
    stop_.Wait(kBackOffMs);
}

void OUAPClientC::TakeChannelEvent() {
    uint32_t parameter = 0;
    switch (Channel()->GetEvent(&parameter)) {
        case CH_DATA_IND:
            ReceiveMessage();
            break;
        case CH_DATA_CONF:
            DebugPrintLevel(0, "INGORING DATA_CONF!!!\n");
            break;
        case CH_OPENED:
            RunEvent(CHANNEL_OPENED);
            break;
        case CH_CLOSED:
            RunEvent(CHANNEL_CLOSED_E);
            break;
        default:
            break;
    }
}

void OUAPClientC::ReceiveMessage() {
    uint32_t event = PROTOCOL_ERROR_E;
    {
        // Held while the buffer is filled and classified, since both change members that lock_
        // guards; RunEvent takes the lock again for itself.
        CriticalSectionGuardC guard(lock_);
        // Capacity on the way in, received size on the way out.
        uint32_t length = kReceiveBufferSize;
        // Without a handle pointer the channel confirms the message itself.
        if (!Channel()->Receive(receiveBuffer_, &length, nullptr, nullptr)) return;
        receiveLength_ = length;
        event = Classify();
    }
    RunEvent(event);
}

// Turns the received bytes into an event. On a refusal it also stores the error, which
// ReportRefusal later leaves in place. Needs lock_.
uint32_t OUAPClientC::Classify() {
    uint8_t type = 0;
    if (!OUAPMessageC::PeekType(receiveBuffer_, receiveLength_, &type)) return PROTOCOL_ERROR_E;
    if (type == OUAP_ACCESS_CONF || type == OUAP_ACCESS_CONF_EX) {
        const bool extended = type == OUAP_ACCESS_CONF_EX;
        OUAPAccessConfC message(extended);
        if (!message.DecodeMessage(receiveBuffer_, receiveLength_)) return PROTOCOL_ERROR_E;
        // Kept for later steps: AnswerChallenge decodes, and SendReject encodes, in the form the
        // server used.
        if (extended) extended_ = 1;
        if (message.Result() == 0) return ACCESS_CONF_OK_E;
        // Only the extended form carries a full error code: an extended result of 5 is stored as
        // 5, a short one becomes the fixed refusal code.
        SetError(extended ? message.Result() : OUAPC_ERR_ACCESS_REFUSED);
        return ACCESS_CONF_ERROR_E;
    }
    if (type == OUAP_AUTH_CONF || type == OUAP_AUTH_CONF_EX) {
        const bool extended = type == OUAP_AUTH_CONF_EX;
        OUAPAuthConfC message(extended);
        if (!message.DecodeMessage(receiveBuffer_, receiveLength_)) return PROTOCOL_ERROR_E;
        if (message.Result() == 0) return AUTH_CONF_OK_E;
        SetError(extended ? message.Result() : OUAPC_ERR_AUTH_REFUSED);
        return AUTH_CONF_ERROR_E;
    }
    return PROTOCOL_ERROR_E;
}

void OUAPClientC::RunEvent(uint32_t event) {
    CriticalSectionGuardC guard(lock_);
    // Both values index the transition table, so they are checked first; PostEvent accepts any
    // number.
    if (state_ >= OUAPC_STATE_COUNT || event >= OUAPC_EVENT_COUNT) {
        DebugPrintLevel(0, "OUAPClientC: ERROR - wrong state or event\n");
        return;
    }
    DebugPrintLevel(3, "%s : %s\n", OUAPClientStateName(state_), OUAPClientEventName(event));
    const OUAPTransitionC& cell = OUAPClientTransition(state_, event);
    // The action runs before the state changes and under lock_. A caller woken by its result
    // therefore blocks in GetState or GetErrorLow until the new state is set.
    RunAction(cell.action);
    if (cell.next != OUAPC_STAY) state_ = cell.next;
    DebugPrintLevel(3, "%s\n", OUAPClientStateName(state_));
}

void OUAPClientC::RunAction(OUAPActionE action) {
    switch (action) {
        case OUAPActionE::Ignore:
            break;
        case OUAPActionE::SendAccessRequest:
            SendAccessRequest();
            break;
        case OUAPActionE::AnswerChallenge:
            AnswerChallenge();
            break;
        case OUAPActionE::ReportTimeout:
            ReportTimeout();
            break;
        case OUAPActionE::ReportFailure:
            ReportFailure();
            break;
        case OUAPActionE::StopClient:
            StopClient();
            break;
        case OUAPActionE::ReportRejected:
            ReportRejected();
            break;
        case OUAPActionE::ReportChannelError:
            ReportChannelError();
            break;
        case OUAPActionE::ReportRefusal:
            ReportRefusal();
            break;
        case OUAPActionE::ReportLoggedIn:
            ReportLoggedIn();
            break;
    }
}

void OUAPClientC::SendAccessRequest() {
    OUAPAccessReqC request;
    // A text that is too long is only traced here; the message then does not encode, SendMessage
    // fails and CHANNEL_ERR_E is posted.
    if (!request.Set(loginData_.credentials.GetUser(), loginData_.firstText, loginData_.secondText))
        DebugPrintLevel(0, "OUAPClientC: user name or text longer than %u bytes\n", OUAPMessageC::kMaxText);
    if (SendMessage(request)) {
        ArmResponseTimer();
    } else {
        PostEvent(CHANNEL_ERR_E);
    }
}

void OUAPClientC::AnswerChallenge() {
    // Classify kept only the event, so the confirmation is decoded again from the receive buffer,
    // which still holds it because this same thread does the receiving.
    OUAPAccessConfC confirmation(extended_ != 0);
    if (!confirmation.DecodeMessage(receiveBuffer_, receiveLength_)) {
        PostEvent(PROTOCOL_ERROR_E);
        return;
    }
    // Stored now, but GetSessionValues gives them out only once the state is authenticated.
    sessionWord1_ = confirmation.Challenge1();
    sessionWord2_ = confirmation.Challenge2();
    BinaryBufferC response;
    if (!BuildResponse(confirmation.Method(), confirmation.Variant(), sessionWord1_, sessionWord2_, &response)) {
        // BuildResponse has stored its reason in two parts that share no bits, so OR restores the
        // full code.
        SendReject(sessionWord1_, sessionWord2_, errorLow_ | errorHigh_);
        return;
    }
    OUAPAuthReqC request;
    request.SetChallenges(sessionWord1_, sessionWord2_);
    // The result needs no check: BuildResponse has already limited the password to kMaxText, and a
    // digest is far shorter.
    request.SetResponse(response.Data(), response.Length());
    if (SendMessage(request)) {
        ArmResponseTimer();
    } else {
        PostEvent(CHANNEL_ERR_E);
    }
}

// The clear password or the digest; false with the error set when the client declines.
bool OUAPClientC::BuildResponse(uint8_t method, uint8_t variant, uint32_t challenge1, uint32_t challenge2,
                                BinaryBufferC* response) {
    const LoginCredentialsC& credentials = loginData_.credentials;
    if (method == OUAP_METHOD_CLEAR_PASSWORD) {
        // Clear text needs both a key answer of 0 and a secure link; either one missing declines
        // the login before the password is read.
        if (credentials.GetKeyAnswer() != 0 || !ClearPasswordAllowed()) {
            SetError(OUAPC_ERR_NO_CLEAR_PASSWORD);
            return false;
        }
        const StringC password = credentials.GetPassword();
        // Checked before use because the response field holds at most 255 bytes: a password of 256
        // is declined, not cut.
        if (static_cast<uint32_t>(password.Length()) > OUAPMessageC::kMaxText) {
            DebugPrintLevel(0, "OUAPClientC: password longer than %u bytes\n", OUAPMessageC::kMaxText);
            SetError(OUAPC_ERR_NO_DIGEST);
            return false;
        }
        response->Assign(password.CStr(), static_cast<unsigned>(password.Length()));
        return true;
    }
    if (method != OUAP_METHOD_DIGEST) {
        SetError(OUAPC_ERR_UNKNOWN_METHOD);
        return false;
    }
    // The key answer selects the digest key: the stored digest when it is 0, the binary credential
    // otherwise.
    const BinaryBufferC key = credentials.GetKeyAnswer() == 0 ? credentials.GetDigest(0) : credentials.GetBinary();
    uint8_t digest[OUAP_DIGEST_BYTES];
    const uint32_t capacity = sizeof digest;
    if (!OUAPComputeDigest(credentials.GetUser().CStr(), false, key.Data(), key.Length(), variant, challenge1,
                           challenge2, digest, &capacity)) {
        SetError(OUAPC_ERR_NO_DIGEST);
        return false;
    }
    DebugPrintLevel(3, "OUAPClientC: digest computed\n");  // never the digest itself
    response->Assign(digest, sizeof digest);
    return true;
}

// The password goes in clear only over YSS, whose peer key the channel has checked.
bool OUAPClientC::ClearPasswordAllowed() {
    OEPOptionsC options;
    // A missing link or a failed options query counts as not secure, so doubt never lets the
    // password out.
    if (link_ == nullptr || !link_->GetOptions(&options) || options.secure == 0) {
        DebugPrintLevel(0, "OUAPClientC: the server asked for the password in clear on a link without YSS\n");
        return false;
    }
    return true;
}

// Sends the reason for declining. The extended form carries the error code itself; the short form
// has one byte, so codes are mapped to its reasons and those without their own become
// OUAP_REJECT_NO_DIGEST.
void OUAPClientC::SendReject(uint32_t challenge1, uint32_t challenge2, uint32_t error) {
    OUAPAuthRejectC reject(extended_ != 0);
    reject.SetChallenges(challenge1, challenge2);
    if (extended_) {
        reject.SetReason(error);
    } else if (error == OUAPC_ERR_UNKNOWN_METHOD) {
        reject.SetReason(OUAP_REJECT_UNKNOWN_METHOD);
    } else if (error == OUAPC_ERR_NO_CLEAR_PASSWORD) {
        reject.SetReason(OUAP_REJECT_CLEAR_FOR_KEY);
    } else {
        reject.SetReason(OUAP_REJECT_NO_DIGEST);
    }
    PostEvent(SendMessage(reject) ? REJECTED_AUTH_E : CHANNEL_ERR_E);
}

bool OUAPClientC::SendMessage(const OUAPMessageC& message) {
    const unsigned char* bytes = message.Message();
    // Null bytes mean the message did not encode; callers treat that like a failed send.
    if (bytes == nullptr || link_ == nullptr) return false;
    return Channel()->Send(bytes, message.Size(), link_->NextSendHandle(), 0) > 0;
}

void OUAPClientC::ArmResponseTimer() {
    const uint32_t ms = loginData_.responseTimeout;
    // The timer takes an int: 3000000000 ms would turn negative in the cast, so it is capped at
    // 2147483647. Callers hold lock_.
    responseTimer_.Start(ms > INT_MAX ? INT_MAX : static_cast<int>(ms));
}

void OUAPClientC::SetError(uint32_t code) {
    // Splits the code into its low 24 bits and its top byte: 0x12345678 becomes 0x00345678 and
    // 0x12000000.
    errorLow_ = code & 0x00FFFFFF;
    errorHigh_ = code & 0xFF000000;
}

void OUAPClientC::PutResult(uint32_t result) {
    CriticalSectionGuardC guard(results_.Lock());
    // A result the queue does not take is neither counted nor signalled, which keeps resultCount_
    // equal to what GetResult can remove.
    if (!results_.Add(result)) return;
    if (++resultCount_ > resultHighWater_) resultHighWater_ = resultCount_;
    Post();
}

void OUAPClientC::ReportTimeout() {
    responseTimer_.Stop();
    SetError(OUAPC_ERR_TIMEOUT);
    PutResult(OUAPC_FAILED);
}

void OUAPClientC::ReportFailure() {
    responseTimer_.Stop();
    SetError(OUAPC_ERR_FAILURE);
    PutResult(OUAPC_FAILED);
}

void OUAPClientC::StopClient() {
    responseTimer_.Stop();
    // Ends Run's loop at its next check, which lets the destructor's WaitForExit return.
    running_ = 0;
}

// Both stop the timer too: left armed, it would fire later and put a second
// result with error 6 over the real one.
void OUAPClientC::ReportRejected() {
    responseTimer_.Stop();
    // Sets no error of its own, so the reason stored by BuildResponse stays readable.
    PutResult(OUAPC_FAILED);
}

void OUAPClientC::ReportChannelError() {
    responseTimer_.Stop();
    // Replaces any error stored earlier, for instance the reason for a reject that could not be
    // sent.
    SetError(OUAPC_ERR_SEND);
    PutResult(OUAPC_FAILED);
}

void OUAPClientC::ReportRefusal() {
    responseTimer_.Stop();
    // The error stays as Classify stored it from the server's answer.
    PutResult(OUAPC_FAILED);
}

void OUAPClientC::ReportLoggedIn() {
    // Ends the wait armed when the answer was sent; a late timeout would otherwise reach a client
    // that is already logged in.
    responseTimer_.Stop();
    PutResult(OUAPC_LOGGED_IN);
}
