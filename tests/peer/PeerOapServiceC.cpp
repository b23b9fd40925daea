/*
 * Serves the database calls of one link. When the channel opens, HandleChannelEvent connects the
 * RPC engine to it; the three registered handlers then pass their calls to Serve, which routes
 * them by object number. A client has to authenticate, then create a transaction, which opens an
 * SQL session, and then name that transaction in its database calls. sessionsLock_ is held through
 * a whole operation, so the sessions of one service never work in parallel. The engine must be
 * shut down before the sessions or the channel go away.
 */
#include "PeerOapServiceC.h"

#include "foundation/BinaryBufferC.h"
#include "foundation/Trace.h"
#include "foundation/YMsgStringClass.h"
#include "foundation/YMsgStructClass.h"
#include "foundation/YMsgUInt16Class.h"
#include "foundation/YMsgUInt32Class.h"
#include "net/client/OapAnswerEnvelopeC.h"
#include "net/client/OapSessionWordsC.h"
#include "net/client/YMsgNamedValues.h"
#include "net/link/OEPLinkC.h"

namespace {

constexpr unsigned kHandlerThreads = 4;
constexpr unsigned kFirstPieceSize = 4096;

constexpr uint32_t kAuthenticated = 0;
constexpr uint32_t kAccessDenied = 3;
// Envelope statuses of this server: processed, undecodable, no such
// transaction, not authenticated, unknown method.
enum : uint16_t { kProcessed = 0, kBadRequest = 1, kNoTransaction = 2, kNotAuthenticated = 3, kBadMethod = 4 };

using oap::kCreateTransaction;
using oap::kRemoveTransaction;
using enum oap::DatabaseMethod;

void SendRecord(YRPCClass& engine, uint8_t tid, const YMsgClass& record) {
    engine.SendCallResp(tid, record, DefaultSignalQueue);
}

// Status 0 means done, 1 a request that was refused or did not fit, and 2 a session that could not
// be opened.
YMsgDynValueC TransactionAnswer(uint32_t transaction, uint32_t status) {
    YMsgDynValueC list = MakeDynValue(YMSG_KIND_NAMED_LIST);
    SetNamedValue(list, "TID", MakeDynInteger(transaction));
    SetNamedValue(list, "Status", MakeDynInteger(status));
    return list;
}

}  // namespace

PeerOapServiceC::PeerOapServiceC(OEPLinkC* link, const PeerConfigC& config, PeerLogC& log, SessionWords words,
                                 std::function<void()> drop)
    : link_(link), config_(config), log_(log), words_(std::move(words)), drop_(std::move(drop)),
      channel_(kChannelKey, CH_MODE_MESSAGE, kChannelSize), rpc_(kHandlerThreads, kFirstPieceSize) {
    if (link_ != nullptr) link_->RegisterChannel(&channel_);
    // The handlers are registered before HandleChannelEvent can connect the engine, so the first
    // call already finds its object.
    rpc_.RegisterHandler(&authentication_);
    rpc_.RegisterHandler(&transactions_);
    rpc_.RegisterHandler(&database_);
}

// The server does not wait for a client that has gone.
PeerOapServiceC::~PeerOapServiceC() {
    // The engine works on the channel, so it stops before the channel is released.
    rpc_.Shutdown(true);
    if (link_ == nullptr) return;
    // The urgent close setting belongs to the whole link, so it is changed only for this release
    // and then put back.
    const uint8_t remembered = link_->GetUrgentClose();
    link_->SetUrgentClose(1);
    link_->ReleaseChannel(&channel_);
    link_->SetUrgentClose(remembered);
}

void PeerOapServiceC::Stop() {
    rpc_.Shutdown(true);  // no handler runs an operation from here on
    // The lock is taken only after Shutdown. SendRows can hold it while waiting for its cancel
    // event, and with the steps swapped Stop would wait for a lock that nothing releases.
    std::lock_guard<std::mutex> guard(sessionsLock_);
    sessions_.clear();
}

BasicSemClass* PeerOapServiceC::GetHandle() { return channel_.GetHandle(); }

bool PeerOapServiceC::Listen() {
    // A refused port is what the script asks for and no failure, so the result is true although
    // nothing listens.
    if (config_.oap.refusePort) return true;
    OEPOpenRequestC request{kPort, OEP_OPEN_LISTEN};
    return channel_.Open(&request);
}

bool PeerOapServiceC::HandleChannelEvent() {
    uint32_t parameter = 0;
    // The result says that the channel has opened, not that the engine started; a failed start is
    // only traced.
    if (channel_.GetEvent(&parameter) != CH_OPENED) return false;
    if (!rpc_.Connect(&channel_)) DebugPrintLevel(0, "PeerOapServiceC: the engine did not start\n");
    return true;
}

bool PeerOapServiceC::Serve(YRPCClass& engine, int object, uint8_t tid, uint8_t method,
                            const BinaryBufferC& parameters) {
    // Logged before any check, so calls that are refused later appear in the log too.
    log_.AddCall(static_cast<uint8_t>(object), method, parameters.Data(), parameters.Length());
    if (object == kAuthenticationObject) Authenticate(engine, tid, parameters);
    if (object == kTransactionObject) ServeTransaction(engine, tid, method, parameters);
    if (object == kDatabaseObject) ServeDatabase(engine, tid, method, parameters);
    // True even when the operation failed, as failures travel in the answer record.
    return true;
}

void PeerOapServiceC::Authenticate(YRPCClass& engine, uint8_t tid, const BinaryBufferC& parameters) {
    if (config_.oap.authSilent) {
        engine.GetCancelEvent(tid)->Wait(INFINITE);  // until the caller gives up or the engine stops
        return;
    }
    OapSessionWordsC presented;
    uint32_t word1 = 0;
    uint32_t word2 = 0;
    // Without a successful login on the link words_ gives false, and the attempt is denied just
    // like one with undecodable or wrong words.
    const bool right = presented.Decode(parameters.Data(), static_cast<int>(parameters.Length())) &&
                       words_(&word1, &word2) && presented.Word1() == word1 && presented.Word2() == word2;
    YMsgUInt32Class answer;
    // A scripted code replaces the result of the comparison and also decides authenticated_: with
    // authAnswer 0 even wrong words authenticate, with 5 even the right ones do not.
    answer.Set(config_.oap.authAnswer >= 0 ? static_cast<uint32_t>(config_.oap.authAnswer)
                                           : (right ? kAuthenticated : kAccessDenied));
    if (answer.Get() == kAuthenticated) authenticated_ = true;  // a failed attempt changes nothing
    SendRecord(engine, tid, answer);
}

void PeerOapServiceC::ServeTransaction(YRPCClass& engine, uint8_t tid, uint8_t method,
                                       const BinaryBufferC& parameters) {
    YMsgDynValueC request;
    if (!authenticated_ || !request.Decode(parameters.Data(), static_cast<int>(parameters.Length()))) {
        SendRecord(engine, tid, TransactionAnswer(0, 1));
        return;
    }
    std::lock_guard<std::mutex> guard(sessionsLock_);
    if (method == kCreateTransaction) {
        auto session = std::make_unique<PeerSqlSessionC>();
        // The session enters the map only once it is open, and a failed attempt uses up no
        // transaction number.
        if (!session->Open(config_.database, config_.busyTimeoutMs)) {
            DebugPrintLevel(0, "PeerOapServiceC: %s\n", session->OpenError().CStr());
            SendRecord(engine, tid, TransactionAnswer(0, 2));
            return;
        }
        const uint32_t transaction = nextTransaction_++;
        sessions_[transaction] = std::move(session);
        SendRecord(engine, tid, TransactionAnswer(transaction, 0));
        return;
    }
    YMsgDynValueC value;
    uint32_t transaction = 0;
    // The tests run from left to right, so only a remove call with a readable TID erases anything.
    // Erasing destroys the session; removing the same number again erases nothing and gets status
    // 1.
    const bool named = method == kRemoveTransaction && GetNamedValue(request, "TID", value) &&
                       GetIntegerValue(value, transaction) && sessions_.erase(transaction) == 1;
    SendRecord(engine, tid, TransactionAnswer(transaction, named ? 0 : 1));
}

void PeerOapServiceC::ServeDatabase(YRPCClass& engine, uint8_t tid, uint8_t method,
                                    const BinaryBufferC& parameters) {
    OapRequestEnvelopeC request;
    if (!request.Decode(parameters.Data(), static_cast<int>(parameters.Length()))) {
        // The transaction number is part of what did not decode, so the answer carries 0.
        Answer(engine, tid, 0, kBadRequest, YMsgStructClass());
        return;
    }
    const uint32_t transaction = request.GetTransactionId();
    if (!authenticated_) {
        Answer(engine, tid, transaction, kNotAuthenticated, YMsgStructClass());
        return;
    }
    // Held until the answer is sent, so that a remove call cannot destroy the session while it is
    // in use. A long fetch therefore holds up the other transaction and database calls of this
    // service.
    std::lock_guard<std::mutex> guard(sessionsLock_);
    auto found = sessions_.find(transaction);
    if (found == sessions_.end()) {
        Answer(engine, tid, transaction, kNoTransaction, YMsgStructClass());
        return;
    }
    PeerSqlSessionC& session = *found->second;
    // A fetch sends a record for each row and not a single answer, so it leaves before the common
    // path below.
    if (method == kFetch) {
        SendRows(engine, tid, session, request);
        return;
    }
    if (method > kClose) {
        Answer(engine, tid, transaction, kBadMethod, YMsgStructClass());
        return;
    }
    StringC message;
    const uint8_t result = Operate(session, method, request, &message);
    // kProcessed says only that the request was understood; how the operation went is in the
    // result byte. 0xFF is kept for requests that did not decode and turns into kBadRequest.
    Answer(engine, tid, transaction, result == 0xFF ? kBadRequest : kProcessed, OapResultRespC(result, message));
}

// The result byte of an operation; 0xFF when its request does not decode.
uint8_t PeerOapServiceC::Operate(PeerSqlSessionC& session, uint8_t method, const OapRequestEnvelopeC& request,
                                 StringC* message) {
    YMsgUInt16Class flag;
    YMsgStringClass statement;
    YMsgStructClass none;
    switch (method) {
    case kSetAutoCommit:
        if (!request.GetRequest(flag)) return 0xFF;
        // Only switching auto-commit off is refused; switching it on still reaches the session.
        if (flag.Get() == 0 && config_.oap.refuseTransactions) {
            *message = "transactions are not supported";
            return 0;
        }
        return session.SetAutoCommit(flag.Get() != 0, message);
    case kCommit: return request.GetRequest(none) ? session.Commit(message) : 0xFF;
    case kExecute: return request.GetRequest(statement) ? session.Execute(statement.Get().CStr(), message) : 0xFF;
    case kClose: return request.GetRequest(none) ? session.Close(message) : 0xFF;
    default: return 0xFF;
    }
}

// Every remaining row, one record each, until the caller cancels.
void PeerOapServiceC::SendRows(YRPCClass& engine, uint8_t tid, PeerSqlSessionC& session,
                               const OapRequestEnvelopeC& request) {
    YMsgAnyArrayClass<OapColumnDefC> columns;
    if (!request.GetRequest(columns)) {
        Answer(engine, tid, request.GetTransactionId(), kBadRequest, YMsgStructClass());
        return;
    }
    EventClass* cancel = engine.GetCancelEvent(tid);
    OapRowRespC row(OapResultRespC::kSuccess);
    OapAnswerEnvelopeC answer(request.GetTransactionId(), kProcessed);
    for (;;) {
        // Looked at before each row, so a cancelled fetch stops between two records and not within
        // one.
        if (cancel != nullptr && cancel->IsSet()) return;
        if (!session.NextRow(columns, &row)) return;
        if (answer.SetResponse(row)) SendRecord(engine, tid, answer);
        if (CountRow()) {
            // No end of the rows goes out: the call stays open until the engine stops.
            if (cancel != nullptr) cancel->Wait(INFINITE);
            return;
        }
    }
}

// True when this row ends the connection.
bool PeerOapServiceC::CountRow() {
    // The comparison is for equality, so the drop happens once: with rowsSent_ at 0 and
    // dropAfterRows at 2, the first row gives 1 and goes on, the second gives 2 and drops, and a
    // later one gives 3 and does not. The count runs on over all fetches of the service.
    if (config_.oap.dropAfterRows < 0 || ++rowsSent_ != config_.oap.dropAfterRows || !drop_) return false;
    // Runs on a handler's thread with sessionsLock_ held, so the callback must not call Stop
    // directly, which takes the same lock.
    drop_();
    return true;
}

// Sends the single answer of a call. Calls refused before they reach a session carry an empty
// structure as their response.
void PeerOapServiceC::Answer(YRPCClass& engine, uint8_t tid, uint32_t transaction, uint16_t status,
                             const YMsgClass& response) {
    OapAnswerEnvelopeC answer(transaction, status);
    if (answer.SetResponse(response)) SendRecord(engine, tid, answer);
}
