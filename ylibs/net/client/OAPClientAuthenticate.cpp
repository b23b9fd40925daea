/*
 * Authenticates an RPC channel with two session words and turns the server's reply into a
 * management code. The call opens a cursor, and results are fetched from it until one is not a
 * record or the wait runs out. A failed call, or a reply without a usable record, gives
 * oas_mgmt_FatalError.
 */
#include "net/client/OAPClientAuthenticate.h"

#include "foundation/Trace.h"
#include "foundation/YMsgUInt32Class.h"
#include "net/client/OapCodes.h"
#include "net/client/OapSessionWordsC.h"
#include "net/rpc/YRPCClass.h"
#include "net/rpc/YRPCCommandCursorC.h"
#include "net/rpc/YRPCResultItemC.h"

namespace {

const char* const kMgmtNames[] = {"oas_mgmt_Success", "oas_mgmt_DecodeError", "oas_mgmt_IllegalCommand",
                                  "oas_mgmt_AccessDenied", "oas_mgmt_FatalError"};

constexpr YRPCAddress kAuthentication = {oap::kAuthenticationObject, oap::kAuthenticate};

}  // namespace

const char* OasMgmtResultName(const uint32_t& code) {
    // The table has five names, so codes 0 to 4 index it and 5 or more gives the fallback.
    return code < sizeof kMgmtNames / sizeof kMgmtNames[0] ? kMgmtNames[code] : "oas_mgmt_ILLEGAL_RESPONSE_CODE";
}

uint32_t OAPClientAuthenticate(YRPCClass* rpc, uint32_t sessionWord1, uint32_t sessionWord2, int waitMs) {
    DebugPrintLevelMask(4, TRACE_MASK_DEFAULT, "OAPClientAuthenticate IN: \n");
    const OapSessionWordsC words(sessionWord1, sessionWord2);
    YRPCCommandCursorC cursor;
    // Incomplete session words count as a send error, and no call is made.
    const unsigned call = words.IsComplete() ? YRPCCall(rpc, kAuthentication, cursor, words) : ERROR_SendError;
    if (call != ERROR_Ok) {
        DebugPrintLevel(3, "OAPClientAuthenticate RPC Call failed with code=%s\n", ErrorCodeName(call));
        return oas_mgmt_FatalError;
    }
    // This stands if no record arrives. Each record overwrites it, so the last one decides.
    uint32_t code = oas_mgmt_FatalError;
    for (bool more = true; more;) {
        YRPCResultItemC* item = cursor.FetchResult(waitMs);
        if (item == nullptr) {
            cursor.Cancel();
            break;
        }
        more = item->GetKind() == RES_Record;
        if (more) {
            YMsgUInt32Class answer;
            // The integer must fill the record exactly; a longer record counts as a fatal error
            // even if its first bytes decode.
            code = item->DecodeInto(answer) && answer.WideSize() == item->GetRecord().Length() ? answer.Get()
                                                                                               : oas_mgmt_FatalError;
            DebugPrintLevel(3, "OAPClientAuthenticate Result=%s\n", OasMgmtResultName(code));
        } else if (item->GetKind() != RES_Error && item->GetKind() != RES_Fin) {
            DebugPrintLevel(3, "OAPClientAuthenticate invalid result type\n");
        }
        cursor.FreeItem(item);
    }
    DebugPrintLevelMask(4, TRACE_MASK_DEFAULT, "OAPClientAuthenticate OUT: \n");
    return code;
}
