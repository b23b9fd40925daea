/*
 * Holds the link's state machine as constant data, plus the number-to-name lookups for its parts.
 * A cell is read as kOEPStateTable[event][state] and gives the action and the next state. A link
 * that connects first goes 0 to 5 by StartConfig, then to 6 by LinkUp when CONFIG_IND comes; if
 * CONFIG_IND comes first it goes 0 to 3 by QuickConfigInd, then to 6 by AnswerConfig on the
 * connect command. From state 1 the connect command opens the lower channel first, and CH_OPENED
 * in state 2 leads on to StartConfig. The name arrays and the table depend on the order of the
 * enums.
 */
#include "net/link/OEPStateTable.h"

namespace {

// Shared answer of the four lookups for a number outside their list. Like the names, it has static
// storage, so a caller can keep the pointer and must not free it. A bad number therefore still
// gives printable text instead of a read past an array.
const char kOutOfRange[] = "Error:variable out of range";

// The position is the state number, which the table also writes as a plain digit in its next
// fields: {StartConfig, 5} leads to OEP_CONFIGURING_S. A state inserted in the middle of the enum
// shifts these names, the table's columns and the meaning of those digits, so all three must
// change together. State 4 lasts for one event, since each cell of its column names 0 as the next
// state.
const char* const kStateNames[OEP_STATE_COUNT] = {
    "OEP_IDLE_S",
    "OEP_YSS_IDLE_S",
    "OEP_YSS_CONNECTING_S",
    "OEP_CONFIG_IND_RECEIVED_S",
    "OEP_BAD_CONFIG_IND_RECEIVED_S",
    "OEP_CONFIGURING_S",
    "OEP_ONLINE_S",
};

// The position is the event number and also the table's row, so entry 11 names row 11. Events 6 to
// 10 have a handler of their own only in state 6; in state 4 they are ignored, and in the other
// states they give UnexpectedFrame. IgnoreEvent does not mean that the state stays: event 12 in
// state 3 is ignored, yet its next state is 0.
const char* const kEventNames[OEP_EVENT_COUNT] = {
    "OEP_CMD_CONNECT_E",
    "OEP_CMD_OPEN_CHANNEL_E",
    "OEP_CMD_LISTEN_E",
    "OEP_CMD_CLOSE_CHANNEL_E",
    "OEP_CMD_SEND_E",
    "OEP_RECEIVE_RESP_E",
    "OEP_CONNECT_REQ_E",
    "OEP_CONNECT_CONF_E",
    "OEP_CLOSE_REQ_E",
    "OEP_DATA_FRAME_E",
    "OEP_DATA_CONF_E",
    "OEP_CONFIG_IND_E",
    "OEP_CONFIG_IND_BAD_E",
    "OEP_CONFIG_IND_REJECTED_E",
    "OEP_CH_OPENED_E",
    "OEP_CH_DATA_CONF_E",
    "OEP_CH_CLOSED_E",
    "OEP_STOP_REQ_E",
    "OEP_ANSWER_TIMEOUT_E",
    "OEP_INACTIV_TIMEOUT_E",
    "OEP_CHANNEL_ERROR_E",
    "OEP_PROTOCOL_ERROR_E",
    "OEP_CONFIGURED_E",
    "OEP_RECONNECT_CHANNEL_E",
    "OEP_KEEPALIVE_REQ_E",
    "OEP_KEEPALIVE_CONF_E",
    "OEP_KEEPALIVE_TIMEOUT_E",
    "OEP_CONNECT_REQ_TIMEOUT_E",
};

// The position is the error code: 0 is no error, 9 to 18 are the YSS group and 19 is the
// keep-alive timeout. The array takes its size from OEP_ERR_COUNT, so a surplus name fails to
// compile, but a forgotten one leaves a null pointer in the last place that the range check in
// OEPErrorName does not catch.
const char* const kErrorNames[OEP_ERR_COUNT] = {
    "OEP_ERR_NONE",
    "OEP_ERR_INACTIVITY_TIMEOUT",
    "OEP_ERR_ANSWER_TIMEOUT",
    "OEP_ERR_INVALID_FRAME",
    "OEP_ERR_LINK_DOWN",
    "OEP_ERR_USER_REQUEST",
    "OEP_ERR_WRONG_OPTIONS",
    "OEP_ERR_OPTIONS_REJECTED",
    "OEP_ERR_UNEXPECTED_FRAME",
    "OEP_ERR_YSS",
    "OEP_ERR_YSS_INVALID_OPTIONS",
    "OEP_ERR_YSS_INVALID_CERTIFICATE",
    "OEP_ERR_YSS_INVALID_RSA_KEY",
    "OEP_ERR_YSS_INVALID_SEED",
    "OEP_ERR_YSS_INVALID_STREAM_KEY",
    "OEP_ERR_YSS_INVALID_CRC",
    "OEP_ERR_YSS_CONNECT_ERROR",
    "OEP_ERR_YSS_NOT_CONNECTED",
    "OEP_ERR_YSS_COMMUNICATION_ERROR",
    "OEP_ERR_KEEPALIVE_TIMEOUT",
};

// Same order as OEPActionE, read from left to right and then down: StartConfig is 2,
// QuickConfigInd 4 and LinkDown 34. Two swapped names would still compile and only make the traces
// misleading. Count is the array's size and not an action, so it has no entry. The cast is needed
// because a scoped enum does not convert to an integer by itself.
const char* const kActionNames[static_cast<int>(OEPActionE::Count)] = {
    "IgnoreEvent",         "StopRequest",           "StartConfig",         "AnswerConfig",
    "QuickConfigInd",      "RefuseConfig",          "RefuseConfigAndClose", "LinkUp",
    "OpenLowerChannel",    "SecureChannelError",    "OpenChannelRequest",  "OpenInIdle",
    "ConnectRequest",      "ListenRequest",         "ConnectReqTimeout",   "ConnectConfirmation",
    "ReconnectChannel",    "CloseChannelRequest",   "CloseChannelInIdle",  "OEPChannelClosed",
    "SendRequest",         "IgnoreSend",            "ReceiveData",         "HandleReceiveResponse",
    "IgnoreReceiveResponse", "DataConfirmation",    "WriteQueueOn",        "AnswerTimerExpired",
    "ConfigAnswerTimeout", "InactivityTimeout",     "KeepAliveTimeout",    "SendKeepAliveConf",
    "KeepAliveConfirmation", "UnexpectedFrame",     "LinkDown",
};

}  // namespace

using enum OEPActionE;

// clang-format off
const OEPTransitionC kOEPStateTable[OEP_EVENT_COUNT][OEP_STATE_COUNT] = {
//    0 IDLE                       1 YSS_IDLE                   2 YSS_CONNECTING              3 CONFIG_IND_RECEIVED    4 BAD_CONFIG_IND_RECEIVED 5 CONFIGURING                  6 ONLINE
/* 0 OEP_CMD_CONNECT_E */
    {{StartConfig, 5},             {OpenLowerChannel, 2},       {IgnoreEvent, 2},             {AnswerConfig, 6},       {LinkDown, 0},            {IgnoreEvent, 5},              {IgnoreEvent, 6}},
/* 1 OEP_CMD_OPEN_CHANNEL_E */
    {{OpenInIdle, 0},              {OpenInIdle, 1},             {IgnoreEvent, 2},             {IgnoreEvent, 3},        {IgnoreEvent, 0},         {IgnoreEvent, 5},              {OpenChannelRequest, 6}},
/* 2 OEP_CMD_LISTEN_E */
    {{IgnoreEvent, 0},             {IgnoreEvent, 1},            {IgnoreEvent, 2},             {IgnoreEvent, 3},        {IgnoreEvent, 0},         {IgnoreEvent, 5},              {ListenRequest, 6}},
/* 3 OEP_CMD_CLOSE_CHANNEL_E */
    {{CloseChannelInIdle, 0},      {CloseChannelInIdle, 1},     {CloseChannelInIdle, 0},      {IgnoreEvent, 3},        {IgnoreEvent, 0},         {IgnoreEvent, 5},              {CloseChannelRequest, 6}},
/* 4 OEP_CMD_SEND_E */
    {{IgnoreSend, 0},              {IgnoreSend, 1},             {IgnoreSend, 0},              {IgnoreSend, 3},         {IgnoreSend, 0},          {IgnoreSend, 5},               {SendRequest, 6}},
/* 5 OEP_RECEIVE_RESP_E */
    {{IgnoreReceiveResponse, 0},   {IgnoreReceiveResponse, 1},  {IgnoreReceiveResponse, 0},   {IgnoreEvent, 3},        {IgnoreEvent, 0},         {IgnoreEvent, 5},              {HandleReceiveResponse, 6}},
/* 6 OEP_CONNECT_REQ_E */
    {{UnexpectedFrame, 0},         {UnexpectedFrame, 1},        {UnexpectedFrame, 0},         {UnexpectedFrame, 0},    {IgnoreEvent, 0},         {UnexpectedFrame, 0},          {ConnectRequest, 6}},
/* 7 OEP_CONNECT_CONF_E */
    {{UnexpectedFrame, 0},         {UnexpectedFrame, 1},        {UnexpectedFrame, 0},         {UnexpectedFrame, 0},    {IgnoreEvent, 0},         {UnexpectedFrame, 0},          {ConnectConfirmation, 6}},
/* 8 OEP_CLOSE_REQ_E */
    {{UnexpectedFrame, 0},         {UnexpectedFrame, 1},        {UnexpectedFrame, 0},         {UnexpectedFrame, 0},    {IgnoreEvent, 0},         {UnexpectedFrame, 0},          {OEPChannelClosed, 6}},
/* 9 OEP_DATA_FRAME_E */
    {{UnexpectedFrame, 0},         {UnexpectedFrame, 1},        {UnexpectedFrame, 0},         {UnexpectedFrame, 0},    {IgnoreEvent, 0},         {UnexpectedFrame, 0},          {ReceiveData, 6}},
/* 10 OEP_DATA_CONF_E */
    {{UnexpectedFrame, 0},         {UnexpectedFrame, 1},        {UnexpectedFrame, 0},         {UnexpectedFrame, 0},    {IgnoreEvent, 0},         {UnexpectedFrame, 0},          {DataConfirmation, 6}},
/* 11 OEP_CONFIG_IND_E */
    {{QuickConfigInd, 3},          {RefuseConfig, 4},           {RefuseConfig, 4},            {QuickConfigInd, 3},     {IgnoreEvent, 0},         {LinkUp, 6},                   {IgnoreEvent, 6}},
/* 12 OEP_CONFIG_IND_BAD_E */
    {{RefuseConfig, 4},            {RefuseConfig, 4},           {RefuseConfig, 4},            {IgnoreEvent, 0},        {IgnoreEvent, 0},         {RefuseConfigAndClose, 0},     {IgnoreEvent, 6}},
/* 13 OEP_CONFIG_IND_REJECTED_E */
    {{IgnoreEvent, 0},             {IgnoreEvent, 1},            {IgnoreEvent, 0},             {IgnoreEvent, 0},        {IgnoreEvent, 0},         {LinkDown, 0},                 {LinkDown, 0}},
/* 14 OEP_CH_OPENED_E */
    {{IgnoreEvent, 0},             {IgnoreEvent, 1},            {StartConfig, 5},             {IgnoreEvent, 3},        {IgnoreEvent, 0},         {IgnoreEvent, 5},              {IgnoreEvent, 6}},
/* 15 OEP_CH_DATA_CONF_E */
    {{IgnoreEvent, 0},             {IgnoreEvent, 1},            {IgnoreEvent, 0},             {IgnoreEvent, 3},        {IgnoreEvent, 0},         {IgnoreEvent, 5},              {WriteQueueOn, 6}},
/* 16 OEP_CH_CLOSED_E */
    {{IgnoreEvent, 0},             {IgnoreEvent, 1},            {IgnoreEvent, 0},             {IgnoreEvent, 3},        {IgnoreEvent, 0},         {IgnoreEvent, 5},              {IgnoreEvent, 6}},
/* 17 OEP_STOP_REQ_E */
    {{StopRequest, 0},             {StopRequest, 1},            {StopRequest, 0},             {StopRequest, 0},        {StopRequest, 0},         {StopRequest, 5},              {StopRequest, 0}},
/* 18 OEP_ANSWER_TIMEOUT_E */
    {{IgnoreEvent, 0},             {IgnoreEvent, 1},            {IgnoreEvent, 0},             {IgnoreEvent, 3},        {IgnoreEvent, 0},         {ConfigAnswerTimeout, 0},      {AnswerTimerExpired, 6}},
/* 19 OEP_INACTIV_TIMEOUT_E */
    {{IgnoreEvent, 0},             {IgnoreEvent, 1},            {IgnoreEvent, 0},             {IgnoreEvent, 3},        {IgnoreEvent, 0},         {IgnoreEvent, 5},              {InactivityTimeout, 0}},
/* 20 OEP_CHANNEL_ERROR_E */
    {{IgnoreEvent, 0},             {IgnoreEvent, 1},            {SecureChannelError, 0},      {IgnoreEvent, 3},        {IgnoreEvent, 0},         {LinkDown, 0},                 {LinkDown, 0}},
/* 21 OEP_PROTOCOL_ERROR_E */
    {{IgnoreEvent, 0},             {IgnoreEvent, 1},            {IgnoreEvent, 0},             {IgnoreEvent, 3},        {IgnoreEvent, 0},         {LinkDown, 0},                 {LinkDown, 0}},
/* 22 OEP_CONFIGURED_E */
    {{IgnoreEvent, 0},             {IgnoreEvent, 1},            {IgnoreEvent, 0},             {IgnoreEvent, 3},        {IgnoreEvent, 0},         {LinkUp, 6},                   {IgnoreEvent, 6}},
/* 23 OEP_RECONNECT_CHANNEL_E */
    {{IgnoreEvent, 0},             {IgnoreEvent, 1},            {IgnoreEvent, 0},             {IgnoreEvent, 3},        {IgnoreEvent, 0},         {IgnoreEvent, 5},              {ReconnectChannel, 6}},
/* 24 OEP_KEEPALIVE_REQ_E */
    {{IgnoreEvent, 0},             {IgnoreEvent, 1},            {IgnoreEvent, 2},             {IgnoreEvent, 3},        {IgnoreEvent, 0},         {IgnoreEvent, 5},              {SendKeepAliveConf, 6}},
/* 25 OEP_KEEPALIVE_CONF_E */
    {{IgnoreEvent, 0},             {IgnoreEvent, 1},            {IgnoreEvent, 2},             {IgnoreEvent, 3},        {IgnoreEvent, 0},         {IgnoreEvent, 5},              {KeepAliveConfirmation, 6}},
/* 26 OEP_KEEPALIVE_TIMEOUT_E */
    {{IgnoreEvent, 0},             {IgnoreEvent, 1},            {IgnoreEvent, 2},             {IgnoreEvent, 3},        {IgnoreEvent, 0},         {IgnoreEvent, 5},              {KeepAliveTimeout, 6}},
/* 27 OEP_CONNECT_REQ_TIMEOUT_E */
    {{IgnoreEvent, 0},             {IgnoreEvent, 1},            {IgnoreEvent, 2},             {IgnoreEvent, 3},        {IgnoreEvent, 0},         {IgnoreEvent, 5},              {ConnectReqTimeout, 6}},
};
// clang-format on

const char* OEPStateName(uint32_t state) { return state < OEP_STATE_COUNT ? kStateNames[state] : kOutOfRange; }

// The parameter is unsigned, so one comparison covers both ends: 27 gives the last name, 28 the
// fallback, and a negative number passed in wraps to a huge one and gets the fallback too.
const char* OEPEventName(uint32_t event) { return event < OEP_EVENT_COUNT ? kEventNames[event] : kOutOfRange; }

// Code 19 is the last with a name; 20, which is OEP_ERR_COUNT itself, already gives the fallback.
const char* OEPErrorName(uint32_t code) { return code < OEP_ERR_COUNT ? kErrorNames[code] : kOutOfRange; }

// Takes the scoped enum, so a plain number needs a cast to get here. Such a cast can carry a value
// of the 8-bit type that is no action, such as 200, which is why the range is checked here as
// well.
const char* OEPActionName(OEPActionE action) {
    // Converted once, so that the check and the array access use the same number.
    const auto index = static_cast<unsigned>(action);
    // The strict comparison also sends Count, 35, to the fallback; 34 is the last valid index.
    return index < static_cast<unsigned>(OEPActionE::Count) ? kActionNames[index] : kOutOfRange;
}
