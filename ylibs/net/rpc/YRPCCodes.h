#pragma once

// Frame codes: the first byte of every frame.
enum YRPCCommandCode : unsigned {
    COMMAND_CALL_REQ = 0,
    COMMAND_CALL_RESP = 1,
    COMMAND_ERROR_RESP = 2,
    COMMAND_FIN_IND = 3,
    COMMAND_CANCELL_REQ = 4,
    COMMAND_CALL_RESP_CONF = 5,
};

// Results of the calling and sending operations.
enum YRPCErrorCode : unsigned {
    ERROR_Ok = 0,
    ERROR_SendError = 1,
    ERROR_NoChannelAvailable = 2,
    ERROR_UnexpectedFrame = 3,
    ERROR_BadFrameFormat = 4,
    ERROR_SessionLost = 5,
    ERROR_InitializationFailed = 6,
};

// Kinds of the items a call cursor delivers.
enum YRPCResultKind : unsigned {
    RES_Record = 1,
    RES_Error = 2,
    RES_Fin = 3,
};

// Error codes of the callee's side, sent in COMMAND_ERROR_RESP.
enum YRPCHandlerError : unsigned {
    TERROR_No = 0,
    TERROR_HandlerObjectNotFound = 1,
    TERROR_ToMuchSessions = 2,
    TERROR_HandlerMethodNotFound = 3,
    TERROR_HandlerExecutionFailed = 4,
};

// Names of the codes; "Error:variable out of range" for any other value.
const char* CommandCodeName(unsigned code);
const char* ErrorCodeName(unsigned code);
const char* ResultKindName(unsigned kind);
const char* HandlerErrorName(unsigned code);
