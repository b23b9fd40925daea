// The state machine of TCPConnectionClass: names and the state-by-event table.
#include "net/transport/TCPConnectionClass.h"

namespace {

// Expresses the connection's behaviour as data: a matrix indexed by event, then state, whose cells
// pair a member function with the next state. An outgoing call goes from idle through connecting
// to online once its socket turns readable or writable; an incoming one goes from listening
// through accepting to connecting, then online the same way. A stop request while online leads to
// closing, and another one there leads to idle. The name lists turn the same numbers into text, so
// all three depend on the order of the header's enums.
const char* const kStateNames[TCP_STATE_COUNT] = {
    "TCP_CONN_IDLE",      "TCP_CONN_CONNECTING", "TCP_CONN_LISTENING",
    "TCP_CONN_ACCEPTING", "TCP_CONN_ONLINE",     "TCP_CONN_CLOSING",
};

// Entries are matched to events by position alone, so a new event needs its name here and its row
// in the table at the same index. Too many names fail to compile, but a missing one leaves a null
// pointer at the end that the range check in TCPEventName would let through.
const char* const kEventNames[TCP_EVENT_COUNT] = {
    "TCP_COMMAND_CONNECT_EV",   "TCP_COMMAND_LISTEN_EV",  "TCP_COMMAND_ACCEPT_EV",
    "TCP_COMMAND_DISCONNECT_EV", "TCP_COMMAND_SEND_EV",   "TCP_COMMAND_RECV_EV",
    "TCP_RECEIVE_RESPONSE_EV",  "TCP_SOCKET_READABLE_EV", "TCP_SOCKET_WRITABLE_EV",
    "TCP_INT_STOP_REQ",         "TCP_SOCKET_ERROR_EV",    "TCP_TIMEOUT_EV",
    "TCP_ENABLE_WRITE_QUEUE_EV",
};

}  // namespace

// The value is unsigned, so one upper bound covers every bad input. SAME equals TCP_STATE_COUNT
// (6) and therefore gives "UNKNOWN" too.
const char* TCPStateName(uint32_t state) { return state < TCP_STATE_COUNT ? kStateNames[state] : "UNKNOWN"; }

// Event 12 gives the last name; 13, the "no event" value that event_ starts with, gives "UNKNOWN".
const char* TCPEventName(uint32_t event) { return event < TCP_EVENT_COUNT ? kEventNames[event] : "UNKNOWN"; }

using C = TCPConnectionClass;

// Builds one TransitionC. The class qualifier is required to form a pointer to member, and the
// private actions are accessible because a static member's initializer is in class scope.
#define T(action, next) {&C::action, next}
// Macros ignore scope, so these short names are undefined again right after the table. SAME needs
// no macro, being a class constant.
#define IDLE TCP_CONN_IDLE
#define CONNECTING TCP_CONN_CONNECTING
#define LISTENING TCP_CONN_LISTENING
#define ACCEPTING TCP_CONN_ACCEPTING
#define ONLINE TCP_CONN_ONLINE
#define CLOSING TCP_CONN_CLOSING

// One row per event, one column per state: action and next state (SAME keeps the state).
const C::TransitionC C::kTable[TCP_EVENT_COUNT][TCP_STATE_COUNT] = {
//                         IDLE                         CONNECTING                LISTENING                     ACCEPTING                  ONLINE                          CLOSING
/* CONNECT */            {T(StartConnect, CONNECTING), T(RefuseCmd, SAME),       T(RefuseCmd, SAME),           T(RefuseCmd, SAME),        T(RefuseCmd, SAME),             T(RefuseCmd, SAME)},
/* LISTEN */             {T(StartListen, LISTENING),   T(RefuseCmd, SAME),       T(RefuseCmd, SAME),           T(RefuseCmd, SAME),        T(RefuseCmd, SAME),             T(RefuseCmd, SAME)},
/* ACCEPT */             {T(Ignore, SAME),             T(RefuseCmd, SAME),       T(Ignore, SAME),              T(AcceptHere, CONNECTING), T(RefuseCmd, SAME),             T(RefuseCmd, SAME)},
/* DISCONNECT */         {T(RefuseCmd, SAME),          T(DisconnectCmd, IDLE),   T(DisconnectCmd, IDLE),       T(DisconnectCmd, IDLE),    T(DisconnectCmd, IDLE),         T(RefuseCmd, SAME)},
/* SEND */               {T(DropSend, SAME),           T(DropSend, SAME),        T(DropSend, SAME),            T(DropSend, SAME),         T(FlushAction, SAME),           T(FlushAction, SAME)},
/* RECV */               {T(Ignore, SAME),             T(Ignore, SAME),          T(Ignore, SAME),              T(Ignore, SAME),           T(Ignore, SAME),                T(Ignore, SAME)},
/* RECEIVE_RESPONSE */   {T(Ignore, SAME),             T(Ignore, SAME),          T(Ignore, SAME),              T(Ignore, SAME),           T(ReceiveResponseAction, SAME), T(ReceiveResponseAction, SAME)},
/* SOCKET_READABLE */    {T(Ignore, SAME),             T(Connected, ONLINE),     T(CallIndication, ACCEPTING), T(Ignore, SAME),           T(IncomingData, SAME),          T(IncomingData, SAME)},
/* SOCKET_WRITABLE */    {T(Ignore, SAME),             T(Connected, ONLINE),     T(Ignore, SAME),              T(Ignore, SAME),           T(Writable, SAME),              T(Writable, SAME)},
/* INT_STOP_REQ */       {T(StopAction, IDLE),         T(StopAction, IDLE),      T(StopAction, IDLE),          T(StopAction, IDLE),       T(StopOnline, CLOSING),         T(StopAction, IDLE)},
/* SOCKET_ERROR */       {T(Ignore, SAME),             T(SocketError, IDLE),     T(SocketError, IDLE),         T(Ignore, SAME),           T(SocketError, IDLE),           T(SocketError, IDLE)},
/* TIMEOUT */            {T(Ignore, SAME),             T(ConnectTimeout, IDLE),  T(Ignore, SAME),              T(Ignore, SAME),           T(Ignore, SAME),                T(Ignore, SAME)},
/* ENABLE_WRITE_QUEUE */ {T(ResetWriteSpace, SAME),    T(ResetWriteSpace, SAME), T(ResetWriteSpace, SAME),     T(ResetWriteSpace, SAME),  T(WriteQueueOn, SAME),          T(ResetWriteSpace, SAME)},
};

#undef T
#undef IDLE
#undef CONNECTING
#undef LISTENING
#undef ACCEPTING
#undef ONLINE
#undef CLOSING
