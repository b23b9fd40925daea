/*
 * Sends requests over an RPC channel and turns the results into client codes. Init supplies the
 * channel, and CreateTransaction obtains the transaction id that enveloped requests carry and
 * RemoveTransaction sends back. A request either waits for its whole answer, or runs on the
 * caller's cursor, which is then read with FetchResponse and ended with FinishRequest. All of them
 * fetch through Fetch, which marks the server as silent when nothing comes in time; while that
 * mark is set, requests are refused without being sent.
 */
#include "net/client/OAPClientC.h"

#include "foundation/Trace.h"
#include "net/client/OapAnswerEnvelopeC.h"
#include "net/client/OapRequestEnvelopeC.h"
#include "net/client/YMsgNamedValues.h"
#include "net/rpc/YRPCClass.h"
#include "net/rpc/YRPCCommandCursorC.h"
#include "net/rpc/YRPCResultItemC.h"

namespace {

const char* const kResultNames[] = {"oap_c_Success",   "oap_c_NoMoreData", "oap_c_ReceiveError",
                                    "oap_c_CallError", "oap_c_Timeout",    "oap_c_Fatal"};

// Trace lines of this client: level 4 and the OAP module unless said otherwise.
void Trace(const char* operation, const StringC& text, int level = 4) {
    DebugPrintLevelMask(level, TRACE_MASK_OAP, "OAPClientC::%s%s\n", operation, text.CStr());
}

// Dumps of whole messages are built only when their line will be written.
bool Tracing(int level = 4) { return DebugStreamC(level, TRACE_MASK_OAP).IsEnabled(); }

constexpr char TIDName[] = "TID";
constexpr char StatusName[] = "Status";

}  // namespace

const char* OapClientResultName(unsigned code) {
    return code < sizeof kResultNames / sizeof kResultNames[0] ? kResultNames[code] : "OAP_C_UNKNOWN";
}

bool OAPClientC::Init(YRPCClass* rpc) {
    // A second Init is refused until Close has cleared the pointer. Null is refused too, so a null
    // rpc_ marks a client that is not open.
    if (rpc_ != nullptr || rpc == nullptr) return false;
    rpc_ = rpc;
    return true;
}

bool OAPClientC::Close() {
    // Only the pointer is dropped and the channel is not deleted. Init can be called again
    // afterwards.
    rpc_ = nullptr;
    return true;
}

bool OAPClientC::CreateTransaction() {
    YMsgDynValueC answer = MakeDynValue(YMSG_KIND_NAMED_LIST);
    const YMsgDynValueC request = MakeDynValue(YMSG_KIND_NAMED_LIST);
    // Success of the request means only that an answer was decoded; its content still has to pass
    // TransactionResult, which is not called if the request failed.
    return SendRequest(kTransactionObject, kCreateTransaction, request, answer) == oap_c_Success &&
           TransactionResult(answer);
}

bool OAPClientC::TransactionResult(const YMsgDynValueC& answer) {
    YMsgDynValueC tidValue;
    YMsgDynValueC statusValue;
    uint32_t tid = 0;
    uint32_t status = 0;
    // The chain stops at the first attribute that is missing or not an integer. The numbers not
    // reached stay 0, and the trace below prints them that way.
    const bool complete = GetNamedValue(answer, TIDName, tidValue) && GetIntegerValue(tidValue, tid) &&
                          GetNamedValue(answer, StatusName, statusValue) && GetIntegerValue(statusValue, status);
    if (!complete) Trace("TransactionResult", " internal error - attribute missing.", 1);
    Trace("TransactionResult", StringC::Format("OAP_CLT===TID %u\t Status %u", tid, status));
    // An id of 0 is not taken as a transaction, and a status other than 0 is a refusal. In both
    // cases transactionId_ keeps its earlier value.
    if (!complete || tid == 0 || status != 0) return false;
    transactionId_ = tid;
    return true;
}

bool OAPClientC::RemoveTransaction() {
    // After a timeout the removal is not sent, so a silent server does not cost a second wait.
    if (RefuseSilent("RemoveTransaction")) return false;
    YMsgDynValueC request = MakeDynValue(YMSG_KIND_NAMED_LIST);
    if (!SetNamedValue(request, TIDName, MakeDynInteger(transactionId_))) {
        Trace("RemoveTransaction", " Unable to set message attribute", 1);
        return false;
    }
    YRPCCommandCursorC cursor;
    const unsigned code = YRPCCall(rpc_, {kTransactionObject, kRemoveTransaction}, cursor, request);
    if (code != ERROR_Ok) {
        Trace("RemoveTransaction", StringC("CALL ERROR ") + ErrorCodeName(code));
        return false;
    }
    bool result = false;
    for (bool more = true; more;) {
        YRPCResultItemC* item = Fetch(cursor);
        if (item == nullptr) {
            Trace("RemoveTransaction", " Fetch timeout");
            break;
        }
        more = item->GetKind() == RES_Record;
        if (more) {
            YMsgDynValueC answer;
            // The answer to a removal is judged like that to a creation: it must carry a nonzero
            // TID and a Status of 0. If several records come, the last one decides.
            result = item->DecodeInto(answer) && TransactionResult(answer);
        } else if (item->GetKind() != RES_Error && item->GetKind() != RES_Fin) {
            Trace("RemoveTransaction", " invalid result type");
        }
        cursor.FreeItem(item);
    }
    return result;
}

// Sends the value without an envelope, so no transaction id goes with it unless the request itself
// contains one. CreateTransaction depends on this form because it has no id yet.
unsigned OAPClientC::SendRequest(uint8_t object, uint8_t method, const YMsgDynValueC& request,
                                 YMsgDynValueC& answer) {
    if (Tracing()) Trace("SendRequest", " IN:  Request=" + DynValueToString(request));
    if (RefuseSilent("SendRequest")) return oap_c_Timeout;
    YRPCCommandCursorC cursor;
    const unsigned code = YRPCCall(rpc_, {object, method}, cursor, request);
    if (code != ERROR_Ok) {
        Trace("SendRequest", StringC("CALL ERROR ") + ErrorCodeName(code));
        return oap_c_Fatal;
    }
    unsigned result = oap_c_Fatal;
    for (bool more = true; more;) {
        YRPCResultItemC* item = Fetch(cursor);
        if (item == nullptr) {
            Trace("SendRequest", " Fetch timeout");
            // A timeout here keeps the result so far: oap_c_Success if a record was already
            // decoded, otherwise oap_c_Fatal.
            break;
        }
        switch (item->GetKind()) {
        case RES_Record:
            result = item->DecodeInto(answer) ? oap_c_Success : oap_c_Fatal;
            if (Tracing(3)) Trace("SendRequest", " Response=" + DynValueToString(answer), 3);
            break;
        // An error item is traced but does not end the loop or change the result; the loop goes on
        // to RES_Fin. In RemoveTransaction an error item does end the loop.
        case RES_Error:
            Trace("SendRequest", StringC::Format(" %s ", HandlerErrorName(static_cast<unsigned>(item->GetErrorCode()))) +
                                     item->GetErrorText());
            break;
        case RES_Fin: more = false; break;
        default:
            Trace("SendRequest", " invalid result type");
            result = oap_c_Fatal;
            more = false;
            break;
        }
        cursor.FreeItem(item);
    }
    return result;
}

unsigned OAPClientC::ReadAnswer(const YRPCResultItemC& item, YMsgClass& response) {
    const BinaryBufferC& record = item.GetRecord();
    // The order matters: the status can be read only after the envelope is decoded. That decode
    // also fills the caller's response, so response may have changed even when a nonzero status
    // makes the result oap_c_Fatal.
    if (item.GetKind() != RES_Record ||
        !answer_.DecodeWithResponse(record.Data(), static_cast<int>(record.Length()), response) ||
        answer_.GetStatus() != 0)
        return oap_c_Fatal;
    return oap_c_Success;
}

unsigned OAPClientC::SendRequest(uint8_t object, uint8_t method, const YMsgClass& request, YMsgClass& response) {
    Trace("SendRequest", StringC::Format(" IN:  TID=%u operationCode=%u", transactionId_, method));
    if (RefuseSilent("SendRequest")) return oap_c_Timeout;
    OapRequestEnvelopeC envelope(transactionId_);
    YRPCCommandCursorC cursor;
    // A request that does not go into the envelope is treated as a send error, and nothing is
    // sent.
    const unsigned code =
        envelope.SetRequest(request) ? YRPCCall(rpc_, {object, method}, cursor, envelope) : ERROR_SendError;
    unsigned result = oap_c_Fatal;
    if (code != ERROR_Ok) {
        Trace("SendRequest", StringC(" Call error ") + ErrorCodeName(code));
    }
    // After a failed call the loop is skipped, and oap_c_Fatal still passes through the closing
    // trace.
    for (bool more = code == ERROR_Ok; more;) {
        YRPCResultItemC* item = Fetch(cursor);
        if (item == nullptr) {
            Trace("SendRequest", " Fetch timeout");
            // Unlike the overload without an envelope, a timeout replaces the result of a record
            // already read.
            result = oap_c_Timeout;
            break;
        }
        switch (item->GetKind()) {
        case RES_Record:
            result = ReadAnswer(*item, response);
            if (result == oap_c_Success) Trace("SendRequest", " Pocessing OK");
            break;
        case RES_Error: break;
        case RES_Fin: more = false; break;
        default:
            result = oap_c_Fatal;
            more = false;
            break;
        }
        cursor.FreeItem(item);
    }
    Trace("SendRequest", StringC(" OUT: ") + OapClientResultName(result));
    return result;
}

// The cursor must come from new, because a failed call deletes it here; after oap_c_CallError the
// caller must not touch it. On success, or when the server is silent, it stays with the caller.
unsigned OAPClientC::SendRequest(YRPCCommandCursorC* cursor, uint8_t object, uint8_t method,
                                 const YMsgClass& request) {
    Trace("SendRequest", StringC::Format(" IN:  TID=%u operationCode=%u", transactionId_, method));
    if (cursor == nullptr) {
        Trace("SendRequest", " ERROR - could not allocate memory for cursor.", 1);
        return oap_c_Fatal;
    }
    if (RefuseSilent("SendRequest")) return oap_c_Timeout;  // the caller keeps the cursor
    OapRequestEnvelopeC envelope(transactionId_);
    const unsigned code =
        envelope.SetRequest(request) ? YRPCCall(rpc_, {object, method}, *cursor, envelope) : ERROR_SendError;
    if (code == ERROR_Ok) {
        Trace("SendRequest", " Reuest successfuly initiated.");
        return oap_c_Success;
    }
    delete cursor;
    Trace("SendRequest", StringC(" Call error ") + ErrorCodeName(code));
    return oap_c_CallError;
}

unsigned OAPClientC::FetchResponse(YRPCCommandCursorC* cursor, YMsgClass& response) {
    if (cursor == nullptr) {
        Trace("FetchResponse", " performing operation on NULL cursor.", 1);
        return oap_c_Fatal;
    }
    YRPCResultItemC* item = Fetch(*cursor);
    if (item == nullptr) {
        Trace("FetchResponse", " Fetch timeout");
        return oap_c_Timeout;
    }
    // Each call takes one item off the cursor. A record is read into response, RES_Fin becomes
    // oap_c_NoMoreData, and any other kind, RES_Error included, stays oap_c_Fatal.
    unsigned result = oap_c_Fatal;
    if (item->GetKind() == RES_Record) result = ReadAnswer(*item, response);
    if (item->GetKind() == RES_Fin) result = oap_c_NoMoreData;
    cursor->FreeItem(item);
    return result;
}

// Waits up to resultWaitMs_ for the next item and remembers a timeout in silent_, so later fetches
// return null at once instead of waiting again. An item that does come back must be given to
// FreeItem of the same cursor.
YRPCResultItemC* OAPClientC::Fetch(YRPCCommandCursorC& cursor) {
    if (silent_) return nullptr;
    YRPCResultItemC* item = cursor.FetchResult(resultWaitMs_);
    silent_ = item == nullptr;
    return item;
}

bool OAPClientC::RefuseSilent(const char* operation) const {
    if (silent_) Trace(operation, " not sent: the server is silent");
    return silent_;
}

// Cancels first and then drains the cursor, since records and errors may still arrive before
// RES_Fin confirms the end. A null cursor counts as already finished. The cursor is not deleted
// here, so it remains the caller's to free.
unsigned OAPClientC::FinishRequest(YRPCCommandCursorC* cursor) {
    if (cursor == nullptr) {
        Trace("FinishRequest", " Cursor already closed.");
        return oap_c_Success;
    }
    if (RefuseSilent("FinishRequest")) return oap_c_Timeout;
    cursor->Cancel();
    unsigned result = oap_c_Fatal;
    for (bool more = true; more;) {
        YRPCResultItemC* item = Fetch(*cursor);
        if (item == nullptr) return oap_c_Timeout;
        const unsigned kind = item->GetKind();
        more = kind == RES_Record || kind == RES_Error;
        // Worked out anew for each item, so only the last one counts: a record sets oap_c_Fatal
        // and the loop goes on, then RES_Fin sets oap_c_Success and ends it.
        result = kind == RES_Fin ? oap_c_Success : oap_c_Fatal;
        cursor->FreeItem(item);
    }
    return result;
}
