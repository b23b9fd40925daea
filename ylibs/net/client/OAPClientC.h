#pragma once

#include <cstdint>

#include "foundation/YMsgDynValueC.h"
#include "net/client/OapAnswerEnvelopeC.h"
#include "net/client/OapCodes.h"

class YMsgClass;
class YRPCClass;
class YRPCCommandCursorC;
class YRPCResultItemC;

// Results of the OAP client's requests.
enum OapClientResultE : unsigned {
    oap_c_Success = 0,
    oap_c_NoMoreData = 1,
    oap_c_ReceiveError = 2,
    oap_c_CallError = 3,
    oap_c_Timeout = 4,
    oap_c_Fatal = 5,
};

// Name of an oap_c_ code; "OAP_C_UNKNOWN" for any other value.
const char* OapClientResultName(unsigned code);

// The client side of the OAP database service: each request is a remote call
// of an object and method. Operation requests travel in an envelope with the
// client's server transaction; transaction requests are plain named-value
// lists. Runs on its caller's thread; the RPC object's threads fill the cursors.
class OAPClientC {
public:
    static constexpr int kResultWaitMs = 900000;
    static constexpr uint8_t kTransactionObject = oap::kTransactionObject;
    static constexpr uint8_t kCreateTransaction = oap::kCreateTransaction;
    static constexpr uint8_t kRemoveTransaction = oap::kRemoveTransaction;

    OAPClientC() = default;
    ~OAPClientC() { Close(); }
    OAPClientC(const OAPClientC&) = delete;
    OAPClientC& operator=(const OAPClientC&) = delete;

    // False when already bound or rpc is null.
    bool Init(YRPCClass* rpc);
    // Forgets the RPC object; the transaction id stays.
    bool Close();
    bool CreateTransaction();
    bool RemoveTransaction();
    // True when the list holds a non-zero TID and Status 0; the TID is then taken.
    bool TransactionResult(const YMsgDynValueC& answer);
    uint32_t GetTransactionId() const { return transactionId_; }

    // A plain call with a named-value list; the last answer list is kept.
    unsigned SendRequest(uint8_t object, uint8_t method, const YMsgDynValueC& request, YMsgDynValueC& answer);
    // An enveloped request with one answer.
    unsigned SendRequest(uint8_t object, uint8_t method, const YMsgClass& request, YMsgClass& response);
    // Starts an enveloped request whose answers FetchResponse takes one by
    // one. A refused call deletes the cursor (it was made with new); a
    // request not sent to a silent server leaves it to the caller.
    unsigned SendRequest(YRPCCommandCursorC* cursor, uint8_t object, uint8_t method, const YMsgClass& request);
    unsigned FetchResponse(YRPCCommandCursorC* cursor, YMsgClass& response);
    // Cancels a started request and takes its remaining answers.
    unsigned FinishRequest(YRPCCommandCursorC* cursor);

    // The wait for each answer; kResultWaitMs unless set. Once an answer has
    // not come within it the server counts as silent: later requests are not
    // sent and end at once with oap_c_Timeout (false for the transactions).
    void SetResultWait(int ms) { resultWaitMs_ = ms; }

private:
    // A decoded answer record: oap_c_Success, or oap_c_Fatal for a failed
    // status or bytes that do not decode.
    unsigned ReadAnswer(const YRPCResultItemC& item, YMsgClass& response);
    // The call's next answer within the result wait; null (and the server
    // silent from then on) when none came, null at once when it was silent.
    YRPCResultItemC* Fetch(YRPCCommandCursorC& cursor);
    // True, with a trace, when the server is silent and operation must not send.
    bool RefuseSilent(const char* operation) const;

    YRPCClass* rpc_ = nullptr;
    uint32_t transactionId_ = 0;
    int resultWaitMs_ = kResultWaitMs;
    bool silent_ = false;
    OapAnswerEnvelopeC answer_;  // reused by ReadAnswer: one per row would cost its allocations each time
};
