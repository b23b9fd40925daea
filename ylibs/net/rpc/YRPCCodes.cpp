/*
 * Turns protocol codes into printable names by indexing constant tables, each paired with the code
 * of its first entry.
 */
#include "net/rpc/YRPCCodes.h"

namespace {

const char kOutOfRange[] = "Error:variable out of range";

// N is deduced from the table, so the bound follows its length. With first 1 and three names, code
// 3 reads index 2, while 0 and 4 give kOutOfRange.
template <unsigned N>
const char* NameOf(const char* const (&names)[N], unsigned first, unsigned code) {
    return (code >= first && code - first < N) ? names[code - first] : kOutOfRange;
}

// Entries stand in the order of the enum values; one out of place would shift the names after it.
const char* const kCommandNames[] = {
    "COMMAND_CALL_REQ", "COMMAND_CALL_RESP", "COMMAND_ERROR_RESP",
    "COMMAND_FIN_IND",  "COMMAND_CANCELL_REQ", "COMMAND_CALL_RESP_CONF",
};

const char* const kErrorNames[] = {
    "ERROR_Ok",          "ERROR_SendError",     "ERROR_NoChannelAvailable",  "ERROR_UnexpectedFrame",
    "ERROR_BadFrameFormat", "ERROR_SessionLost", "ERROR_InitializationFailed",
};

const char* const kResultKindNames[] = {"RES_Record", "RES_Error", "RES_Fin"};

const char* const kHandlerErrorNames[] = {
    "TERROR_No", "TERROR_HandlerObjectNotFound", "TERROR_ToMuchSessions",
    "TERROR_HandlerMethodNotFound", "TERROR_HandlerExecutionFailed",
};

}  // namespace

const char* CommandCodeName(unsigned code) { return NameOf(kCommandNames, 0, code); }
const char* ErrorCodeName(unsigned code) { return NameOf(kErrorNames, 0, code); }
const char* ResultKindName(unsigned kind) { return NameOf(kResultKindNames, 1, kind); }
const char* HandlerErrorName(unsigned code) { return NameOf(kHandlerErrorNames, 0, code); }
