/*
 * Defines the five transition tables that drive a channel from opening to data transport, and
 * turns error, state and event numbers into text. A table is indexed by state and then by event,
 * and an entry pairs an action with the state that goes with it. HL is the top level; the steps of
 * connecting, negotiation, public key exchange and session key creation are in the other four
 * tables. The actions are methods of four classes, which small templates turn into plain functions
 * taking the channel. Names, rows and columns must keep the same order.
 */
#include "net/secure/YSSAutomatonTable.h"

#include "net/secure/YSSChannelClass.h"

namespace {

// Taking the array by reference lets the compiler deduce N, so the bound follows the length of the
// list and no caller has to pass it. With a plain pointer parameter the length would be lost. The
// twelve error names give N = 12 and the four negotiation states give N = 4. Lists of equal length
// share one instantiation: the high-level states, the ExchangePKey events and the CreateSKey
// events all have eleven names. Adding a name to a list therefore needs no change here.
template <size_t N>
const char* NameOf(const char* const (&names)[N], uint32_t value) {
    // Only the upper bound needs a test, because value is unsigned. A caller that passes -1
    // arrives here with 4294967295, which fails the test like any other large number. The last
    // valid index is N - 1; N itself already gives the fallback text. The result is a string
    // literal in both cases, so it is never null, stays valid for the whole run and must not be
    // freed or changed. The fallback does not contain the number, so a caller that needs it must
    // print it separately.
    return value < N ? names[value] : "Error:variable out of range";
}

using C = YSSChannelClass;
using D = YSSDataPathC;
using H = YSSHandshakeC;
using K = YSSKeyExchangeC;

}  // namespace

// Takes a bare number, as the other name functions do, so the compiler cannot tell when a number
// of the wrong kind is passed. The result would then look plausible but mean something else: 3 is
// YSSE_INVALID_CERTYFICATE here, STATE_NEGOTIATION_PASSIVE in YSSHLStateName and EVENT_ERROR in
// YSSHLEventName. Unlike those, an error number is not an index into a transition table. The
// actions in the tables take no argument, so an entry that handles an error carries no error
// number of its own.
const char* YSSErrorName(uint32_t value) {
    // The position in the list is the error number: YSSE_DISCONNECT is 1, YSSE_INVALID_CRC is 7
    // and YSSE_INTERNAL_ERROR is 11. A name added in the middle would move each later one and make
    // them answer for the wrong numbers, while one added at the end leaves the existing numbers
    // alone. The array is static and made of literals, so nothing is built on a call and calls
    // from several threads only read it.
    static const char* const kNames[] = {
        "YSSE_UKNOWN",
        "YSSE_DISCONNECT",
        "YSSE_INVALID_OPTIONS",
        "YSSE_INVALID_CERTYFICATE",
        "YSSE_INVALID_RSA_KEY",
        "YSSE_INVALID_SEED",
        "YSSE_INVALID_STREAM_KEY",
        "YSSE_INVALID_CRC",
        "YSSE_CONNECT_ERROR",
        "YSSE_NOT_CONNECTED",
        "YSSE_COMMUNICATION_ERROR",
        "YSSE_INTERNAL_ERROR",
    };
    // The list has twelve names, so 11 gives YSSE_INTERNAL_ERROR and 12 gives the range text.
    // Number 0 is an ordinary entry, YSSE_UKNOWN, and not a sign of success: a caller that keeps 0
    // for "no error" would still get a name from here. The range text and YSSE_UKNOWN are
    // therefore two different answers, the first for a number outside the list and the second for
    // the number 0 itself.
    return NameOf(kNames, value);
}

// These are the rows of HL. EVENT_USER_OPEN leads from STATE_START to STATE_CONNECT, where
// EVENT_NEXT selects the connecting action and keeps the state. EVENT_BEGIN_NEGOTIATION_ACTIVE or
// EVENT_BEGIN_NEGOTIATION_PASSIVE then picks a side. From there the path runs through negotiation,
// public key exchange and session key creation to STATE_READY_FOR_TRANSPORT. No entry crosses from
// an active state to a passive one or back, so the side picked in STATE_CONNECT holds until the
// channel is ready or has failed.
const char* YSSHLStateName(uint32_t value) {
    // The order is that of the rows of HL, from STATE_START at 0 to STATE_END_ERROR at 10. The
    // active states are 2, 4 and 6 and their passive partners 3, 5 and 7. The two rows of a pair
    // mirror each other: where the active row reacts to an active begin event, the passive row
    // reacts to the passive one. A change to one row of a pair usually needs the same change in
    // the other. A new state needs a name here, a row at the same position and a larger row bound
    // in HL.
    static const char* const kNames[] = {
        "STATE_START",
        "STATE_CONNECT",
        "STATE_NEGOTIATION_ACTIVE",
        "STATE_NEGOTIATION_PASSIVE",
        "STATE_EXCHANGE_PUBLIC_KEY_ACTIVE",
        "STATE_EXCHANGE_PUBLIC_KEY_PASSIVE",
        "STATE_CREATE_SESSION_KEY_ACTIVE",
        "STATE_CREATE_SESSION_KEY_PASSIVE",
        "STATE_READY_FOR_TRANSPORT",
        "STATE_END_OK",
        "STATE_END_ERROR",
    };
    // Numbers 0 to 10 have names and 11 gives the range text. The numbers help to follow the short
    // ways to an open channel. In states 2 to 5 EVENT_NEXT selects
    // Action_HL_SetExtEvent_ChannelOpened and state 8, so a channel can become ready straight
    // after negotiation or after the public key exchange. A log that goes from
    // STATE_NEGOTIATION_ACTIVE to STATE_READY_FOR_TRANSPORT is therefore a path the table allows,
    // with no key states between. In states 6 and 7 EVENT_NEXT keeps the state, and
    // EVENT_NEGOTIATION_OK opens the channel instead.
    return NameOf(kNames, value);
}

// The columns of HL. An event name says little without the state it arrived in, and
// EVENT_NEGOTIATION_OK shows why, as it serves three stages. In the negotiation states it selects
// Action_HL_NegotiationOK and in the public key states Action_HL_ExchangePKeyOK, and both keep the
// state. The move to the next stage then needs a further event, a begin event or EVENT_NEXT. In
// the session key states it opens the channel at once. Trace output should therefore show state
// and event together.
const char* YSSHLEventName(uint32_t value) {
    // The order is that of the columns of HL, with EVENT_ERROR at 3 and EVENT_NEXT at 13. In rows
    // 0 to 9 column 3 selects Action_HL_SetExtEvent_Error and STATE_END_ERROR. In row 10, which is
    // STATE_END_ERROR itself, it selects the default action, so a second error after a failure
    // does not select the error report again. No entry of row 10 leads to another state. A new
    // event needs a name here and one entry at the same position in each of the eleven rows.
    static const char* const kNames[] = {
        "EVENT_USER_OPEN",
        "EVENT_USER_SEND",
        "EVENT_USER_SEND_RETRY",
        "EVENT_ERROR",
        "EVENT_BEGIN_NEGOTIATION_ACTIVE",
        "EVENT_BEGIN_NEGOTIATION_PASSIVE",
        "EVENT_BEGIN_EXCHANGE_PKEY_ACTIVE",
        "EVENT_BEGIN_EXCHANGE_PKEY_PASSIVE",
        "EVENT_BEGIN_CREATE_SKEY_ACTIVE",
        "EVENT_BEGIN_CREATE_SKEY_PASSIVE",
        "EVENT_NEGOTIATION_OK",
        "EVENT_BEGIN_RECEIVE",
        "EVENT_DISCONNECT",
        "EVENT_NEXT",
    };
    // Fourteen names, so 13 gives EVENT_NEXT and 14 the range text. An event that has no meaning
    // in a state still has an entry there: Action_HL_Default with the same state, so the row stays
    // as it is. EVENT_USER_SEND, number 1, selects a real action in STATE_READY_FOR_TRANSPORT
    // alone, and EVENT_USER_OPEN, number 0, in STATE_START alone. Sending during the handshake
    // thus neither moves the automaton nor reaches Action_HL_UserSend. EVENT_DISCONNECT selects
    // the default action in all rows, so it does not close anything through this table.
    return NameOf(kNames, value);
}

// The rows of Connecting. There are two ways into CONNECTING_STATE_CHECK_ROLE: send an indication
// and receive one while waiting in CONNECTING_STATE_WAIT_FOR_CONNECTIND, or receive one first in
// CONNECTING_STATE_START and answer it. The role then decides the rest. One side sends the request
// and waits in CONNECTING_STATE_WAIT_FOR_CONNECTCONF; the other waits in
// CONNECTING_STATE_WAIT_FOR_CONNECTREQ, checks the session id and sends the confirmation. Both
// arrive at CONNECTING_STATE_END_OK, one on receiving the confirmation and the other on sending
// it.
const char* YSSConnectingStateName(uint32_t value) {
    // The numbers follow the rows of Connecting and not the progress of a connection, since both
    // end states come before the waiting states. The side that sends the request can go through 0,
    // 4, 5, 6 and then back down to 2; the side that waits for it can go through 0, 5, 7 and 2.
    // Comparing two of these numbers with less-than therefore says nothing about which state comes
    // later. A new state needs its name and its row at the same position.
    static const char* const kNames[] = {
        "CONNECTING_STATE_START",
        "CONNECTING_STATE_STOP",
        "CONNECTING_STATE_END_OK",
        "CONNECTING_STATE_END_ERROR",
        "CONNECTING_STATE_WAIT_FOR_CONNECTIND",
        "CONNECTING_STATE_CHECK_ROLE",
        "CONNECTING_STATE_WAIT_FOR_CONNECTCONF",
        "CONNECTING_STATE_WAIT_FOR_CONNECTREQ",
        "CONNECTING_STATE_RECEIVE_DISCONNECT_REQ",
    };
    // Nine names, 0 to 8. Number 8, CONNECTING_STATE_RECEIVE_DISCONNECT_REQ, can be reached from
    // each of the other states when a disconnect request arrives, the two end states included. Its
    // row has just two ways out, CONNECTING_EVENT_TIMEOUT and CONNECTING_EVENT_ERROR, and both
    // lead to CONNECTING_STATE_END_ERROR. It is also the one row where
    // CONNECTING_EVENT_SEND_DISCONNECT_REQ keeps the state; in the eight others that event ends in
    // CONNECTING_STATE_END_ERROR. A trace that shows 8 and then 3 is thus a disconnect that ran to
    // its end.
    return NameOf(kNames, value);
}

// The columns of Connecting. The frames appear as pairs: a SEND event selects the action that
// sends the frame, and a RECEIVE event the action that deals with its arrival.
// CONNECTING_EVENT_SEND_CONNECT_IND acts in CONNECTING_STATE_START,
// CONNECTING_STATE_WAIT_FOR_CONNECTIND and CONNECTING_STATE_CHECK_ROLE, and each time the result
// is CONNECTING_STATE_WAIT_FOR_CONNECTIND, so the indication can be sent again while waiting and
// even after the role check has begun. CONNECTING_EVENT_GOTO_WAIT_FOR_CONNECT_REQ changes the
// state in CONNECTING_STATE_CHECK_ROLE alone, and does so with the default action.
const char* YSSConnectingEventName(uint32_t value) {
    // The order is that of the columns of Connecting. A connect indication, number 4, that arrives
    // when none is awaited is treated in two ways. Rows 1, 2, 5 and 8 select Action_Nothing, which
    // belongs to the channel class, while rows 3, 6 and 7 select the default action of the
    // handshake class. All seven keep the state. The two actions are separate methods, so do not
    // swap one for the other when tidying the rows. A connect request that comes early, in row 5,
    // has an action of its own and leads on to row 7.
    static const char* const kNames[] = {
        "CONNECTING_EVENT_FRAME_SENT",
        "CONNECTING_EVENT_TIMEOUT",
        "CONNECTING_EVENT_ERROR",
        "CONNECTING_EVENT_SEND_CONNECT_IND",
        "CONNECTING_EVENT_RECEIVE_CONNECT_IND",
        "CONNECTING_EVENT_SEND_CONNECT_REQ",
        "CONNECTING_EVENT_RECEIVE_CONNECT_REQ",
        "CONNECTING_EVENT_SEND_CONNECT_CONF",
        "CONNECTING_EVENT_RECEIVE_CONNECT_CONF",
        "CONNECTING_EVENT_GOTO_WAIT_FOR_CONNECT_REQ",
        "CONNECTING_EVENT_SEND_DISCONNECT_REQ",
        "CONNECTING_EVENT_RECEIVE_DISCONNECT_REQ",
        "CONNECTING_EVENT_NEXT_CONNECTING_STATE",
    };
    // Thirteen names, so 12 gives CONNECTING_EVENT_NEXT_CONNECTING_STATE and 13 the range text.
    // Event 1, the timeout, is the one to check before changing a row. Rows 0, 1, 2, 3, 4 and 7
    // select Action_LL_Connecting_HandleTimeout and keep the state, while rows 5, 6 and 8 select
    // Action_LL_Connecting_TimeoutError and end in CONNECTING_STATE_END_ERROR. So a timeout while
    // waiting for the confirmation, state 6, is final by this table, but one while waiting for the
    // request, state 7, is not. Event 2, the error, leads to CONNECTING_STATE_END_ERROR in all
    // nine rows.
    return NameOf(kNames, value);
}

// The rows of Negotiation. The side that starts sends its options request and waits in
// NEGOTIATION_STATE_SEND_OPTIONS_REQ until the other side accepts with an options OK or refuses
// with a disconnect request. The side that answers has no waiting state of its own: it stays in
// NEGOTIATION_STATE_START while Action_LL_Negotiation_CheckOptions looks at the request. Its next
// event then chooses between sending the OK, which leads to NEGOTIATION_STATE_END_OK, and sending
// a disconnect request, which leads to NEGOTIATION_STATE_END_ERROR.
const char* YSSNegotiationStateName(uint32_t value) {
    // The order is that of the four rows of Negotiation. NEGOTIATION_STATE_START at 0 serves both
    // sides, so a log that shows 0 does not tell which side is speaking; the event that follows
    // does. The starting side goes 0, 1, 2 when its options are accepted and 0, 1, 3 when they are
    // refused. The answering side goes 0, 2 or 0, 3 and need not pass through 1. No entry of row 3
    // leads out of it, and row 2 is left only by a timeout or an error, both to 3.
    static const char* const kNames[] = {
        "NEGOTIATION_STATE_START",
        "NEGOTIATION_STATE_SEND_OPTIONS_REQ",
        "NEGOTIATION_STATE_END_OK",
        "NEGOTIATION_STATE_END_ERROR",
    };
    // Four names, so 3 gives NEGOTIATION_STATE_END_ERROR and 4 the range text. Reaching an end
    // state is not yet the report to the high level: that is selected when
    // NEGOTIATION_EVENT_NEXT_NEGOTIATION_STATE arrives there. In state 2 it selects
    // Action_LL_Negotiation_SetHLEvent_OK, and in state 3
    // Action_LL_Negotiation_SetHLEvent_Error_From_Frame. This matters for a refusal, where the
    // entry that leads to state 3 only selects Action_LL_Negotiation_SetNextState. The other
    // sub-automata differ here, as their error end state selects the default action for this
    // event.
    return NameOf(kNames, value);
}

// The columns of Negotiation. An arriving options request is dealt with only in
// NEGOTIATION_STATE_START, and an arriving options OK only in NEGOTIATION_STATE_SEND_OPTIONS_REQ;
// elsewhere both select the default action and keep the state. A repeated request after the OK has
// been sent therefore does not start a second check, and an OK that nobody asked for does not
// complete the negotiation. In NEGOTIATION_STATE_START two events,
// NEGOTIATION_EVENT_SEND_OPTIONS_OK and NEGOTIATION_EVENT_NEXT_NEGOTIATION_STATE, have the same
// entry, so each of them can finish the answering side.
const char* YSSNegotiationEventName(uint32_t value) {
    // The order is that of the ten columns of Negotiation. The two disconnect events, 7 and 8,
    // each act in one row. Sending a disconnect request works from row 0, where the answering side
    // refuses the options; receiving one works from row 1, where the starting side waits for the
    // verdict. In the other rows they select the default action and keep the state, so after
    // NEGOTIATION_STATE_END_OK neither of them undoes the result. NEGOTIATION_EVENT_FRAME_SENT at
    // 0 selects the default action in all four rows.
    static const char* const kNames[] = {
        "NEGOTIATION_EVENT_FRAME_SENT",
        "NEGOTIATION_EVENT_TIMEOUT",
        "NEGOTIATION_EVENT_ERROR",
        "NEGOTIATION_EVENT_SEND_OPTIONS_REQ",
        "NEGOTIATION_EVENT_RECEIVE_OPTIONS_REQ",
        "NEGOTIATION_EVENT_SEND_OPTIONS_OK",
        "NEGOTIATION_EVENT_RECEIVE_OPTIONS_OK",
        "NEGOTIATION_EVENT_SEND_DISCONNECT_REQ",
        "NEGOTIATION_EVENT_RECEIVE_DISCONNECT_REQ",
        "NEGOTIATION_EVENT_NEXT_NEGOTIATION_STATE",
    };
    // Ten names, so 9 gives NEGOTIATION_EVENT_NEXT_NEGOTIATION_STATE and 10 the range text. Event
    // 1, the timeout, leads to NEGOTIATION_STATE_END_ERROR in all four rows, even from
    // NEGOTIATION_STATE_END_OK. That is stricter than the key tables, where a timeout keeps the
    // state, so a timer that is still running when negotiation has succeeded could turn success
    // into failure if its event were given to this table. Event 2, the error, leads to the same
    // state through an action of its own.
    return NameOf(kNames, value);
}

// The rows of ExchangePKey, which hold two paths from one start. The side that sends the request
// waits for the answer, checks the certificate in EXCHANGE_PKEY_STATE_CHECK_SERVER_CERT, sends a
// test, checks the test that comes back and sends the final OK. The side that receives the request
// checks it in EXCHANGE_PKEY_STATE_CHECK_CLIENT_CERT, answers, checks the test it is sent, sends
// its own and waits for that OK. Between the start and EXCHANGE_PKEY_STATE_END_OK the two paths
// share no state, so the state name alone tells the side.
const char* YSSExchangePKeyStateName(uint32_t value) {
    // The order is that of the ten rows of ExchangePKey and mixes the two paths. The requesting
    // side goes 0, 1, 4, 5, 8 and the answering side 0, 2, 3, 6, 7, 8. So 2 does not follow 1 and
    // 4 does not follow 3. The requesting side checks the returned test while still in state 5,
    // whereas the answering side moves to a state of its own, 6, for that check and sends its test
    // from there. A row moved without its name would make every trace of the exchange misleading.
    static const char* const kNames[] = {
        "EXCHANGE_PKEY_STATE_START",
        "EXCHANGE_PKEY_STATE_SEND_RSA_REQ",
        "EXCHANGE_PKEY_STATE_CHECK_CLIENT_CERT",
        "EXCHANGE_PKEY_STATE_SEND_RSA_CONF",
        "EXCHANGE_PKEY_STATE_CHECK_SERVER_CERT",
        "EXCHANGE_PKEY_STATE_SEND_RSA_TEST_CLIENT",
        "EXCHANGE_PKEY_STATE_TEST_RSA_TEST_CLIENT",
        "EXCHANGE_PKEY_STATE_SEND_RSA_TEST_SERVER",
        "EXCHANGE_PKEY_STATE_END_OK",
        "EXCHANGE_PKEY_STATE_END_ERROR",
    };
    // Ten names, so 9 gives EXCHANGE_PKEY_STATE_END_ERROR and 10 the range text. A failed check
    // does not end the exchange at once. In states 2 and 4 an invalid certificate, and in states 5
    // and 6 an invalid key, select an action that answers with a disconnect request, and the entry
    // keeps the state. State 9 is entered only through EXCHANGE_PKEY_EVENT_ERROR, which leads
    // there from each row. When a trace stays in 4 after EXCHANGE_PKEY_EVENT_INVALID_CERT, that is
    // what the table says, and the error event is what finishes it.
    return NameOf(kNames, value);
}

// The columns of ExchangePKey. The events that carry a received frame act only where that frame is
// expected: the request in EXCHANGE_PKEY_STATE_START, the confirmation in
// EXCHANGE_PKEY_STATE_SEND_RSA_REQ, and the OK in EXCHANGE_PKEY_STATE_SEND_RSA_TEST_SERVER. The
// test is expected in two states, one for each side. Elsewhere these events select the default
// action and keep the state, so a frame that is repeated or out of turn cannot skip a step.
// EXCHANGE_PKEY_EVENT_NEXT_STATE reports success to the high level when it arrives in
// EXCHANGE_PKEY_STATE_END_OK.
const char* YSSExchangePKeyEventName(uint32_t value) {
    // The order is that of the eleven columns of ExchangePKey. EXCHANGE_PKEY_EVENT_NEXT_STATE at
    // 10 is what moves on after a check has passed. In row 2 it selects sending the confirmation,
    // in rows 4 and 6 sending the test, and in row 5 sending the OK. A check and the frame that
    // follows it are thus two separate entries: the received frame selects the check, and only a
    // further event selects the reply. Putting the reply into the first entry would select it
    // before the outcome of the check is known.
    static const char* const kNames[] = {
        "EXCHANGE_PKEY_EVENT_SEND_RSA_REQ",
        "EXCHANGE_PKEY_EVENT_RECEIVE_RSA_REQ",
        "EXCHANGE_PKEY_EVENT_RECEIVE_RSA_CONF",
        "EXCHANGE_PKEY_EVENT_RECEIVE_RSA_TEST",
        "EXCHANGE_PKEY_EVENT_INVALID_CERT",
        "EXCHANGE_PKEY_EVENT_RECEIVE_DISCONNECT_REQ",
        "EXCHANGE_PKEY_EVENT_INVALID_KEY",
        "EXCHANGE_PKEY_EVENT_RECEIVE_RSA_OK",
        "EXCHANGE_PKEY_EVENT_TIMEOUT",
        "EXCHANGE_PKEY_EVENT_ERROR",
        "EXCHANGE_PKEY_EVENT_NEXT_STATE",
    };
    // Eleven names, so 10 gives EXCHANGE_PKEY_EVENT_NEXT_STATE and 11 the range text. Event 8, the
    // timeout, selects Action_LL_ExchangePKey_HandleTimeout and keeps the state in all ten rows,
    // so by the table a timeout alone does not end the exchange. Event 5, a received disconnect
    // request, also keeps the state in all rows, but it selects the handling action in only seven
    // of them; rows 0, 2 and 9 select the default action. For both events, any move to the error
    // state must come from a later event 9.
    return NameOf(kNames, value);
}

// The rows of CreateSKey. The side that sends the stream request goes on to
// CREATE_SKEY_STATE_SEND_STREAM_TEST_CLIENT once the seed in the confirmation has been checked,
// and finishes when the other side reports that the test was good. The side that receives the
// request checks the seed while still in CREATE_SKEY_STATE_START, then confirms, waits for the
// test in CREATE_SKEY_STATE_SEND_STREAM_CONF and answers it with a test of its own. It finishes by
// sending the final OK from CREATE_SKEY_STATE_SEND_STREAM_TEST_SERVER.
const char* YSSCreateSKeyStateName(uint32_t value) {
    // The order is that of the seven rows of CreateSKey. The requesting side goes 0, 1, 3, 5 and
    // the answering side 0, 2, 4, 5, so odd and even numbers in between tell the sides apart.
    // Several steps happen without a change of state: both seed checks, in rows 0 and 1, keep the
    // state, and so do Action_LL_CreateSKey_CreateKeyAndMessage in row 2 and
    // Action_LL_CreateSKey_SendStreamTestClient in row 3. A trace that prints only changes of
    // state would not show them, which is why the events are needed as well.
    static const char* const kNames[] = {
        "CREATE_SKEY_STATE_START",
        "CREATE_SKEY_STATE_SEND_STREAM_REQ",
        "CREATE_SKEY_STATE_SEND_STREAM_CONF",
        "CREATE_SKEY_STATE_SEND_STREAM_TEST_CLIENT",
        "CREATE_SKEY_STATE_SEND_STREAM_TEST_SERVER",
        "CREATE_SKEY_STATE_END_OK",
        "CREATE_SKEY_STATE_END_ERROR",
    };
    // Seven names, so 6 gives CREATE_SKEY_STATE_END_ERROR and 7 the range text. State 6 is entered
    // only through CREATE_SKEY_EVENT_ERROR, which leads there from all seven rows, and no entry of
    // its row leads out again. State 5 reports success when CREATE_SKEY_EVENT_NEXT_STATE arrives,
    // by selecting Action_LL_CreateSKey_SetHLEvent_OK. In state 6 the same event selects the
    // default action, because the entry that leads into that state has already selected
    // Action_LL_CreateSKey_SetHLEvent_Error.
    return NameOf(kNames, value);
}

// The columns of CreateSKey. Two pairs of events look alike and must be kept apart.
// CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST brings a test that still has to be looked at, while
// CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST_OK is the other side's verdict and acts only in
// CREATE_SKEY_STATE_SEND_STREAM_TEST_CLIENT, where it leads to CREATE_SKEY_STATE_END_OK.
// CREATE_SKEY_EVENT_INVALID_SEED and CREATE_SKEY_EVENT_INVALID_STREAM select different disconnect
// actions, so that the two causes stay distinct.
const char* YSSCreateSKeyEventName(uint32_t value) {
    // The order is that of the eleven columns of CreateSKey. Columns 5 to 8, the two invalid
    // events, the received disconnect request and the timeout, hold the same action in all seven
    // rows and keep the state, so they can arrive at any point, even in an end state. The
    // ExchangePKey table is different: there the invalid events act only in the rows that make the
    // check. When an event is added here, decide first which of the two patterns it follows and
    // then fill in its entry in every row.
    static const char* const kNames[] = {
        "CREATE_SKEY_EVENT_SEND_STREAM_REQ",
        "CREATE_SKEY_EVENT_RECEIVE_STREAM_REQ",
        "CREATE_SKEY_EVENT_RECEIVE_STREAM_CONF",
        "CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST",
        "CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST_OK",
        "CREATE_SKEY_EVENT_INVALID_SEED",
        "CREATE_SKEY_EVENT_INVALID_STREAM",
        "CREATE_SKEY_EVENT_RECEIVE_DISCONNECT_REQ",
        "CREATE_SKEY_EVENT_TIMEOUT",
        "CREATE_SKEY_EVENT_ERROR",
        "CREATE_SKEY_EVENT_NEXT_STATE",
    };
    // Eleven names, so 10 gives CREATE_SKEY_EVENT_NEXT_STATE and 11 the range text. This list is
    // as long as that of ExchangePKey, and 8, 9 and 10 are timeout, error and next state in both.
    // An event number passed to the wrong one of the two functions is therefore never out of
    // range, and for those three even the meaning fits; only the prefix of the name gives it away.
    // Number 3 is CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST here and
    // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_TEST there.
    return NameOf(kNames, value);
}

// Makes one plain function for each channel method that is named as Action. The method is a
// template argument and not a stored value, so an entry needs no room for an object or a member
// pointer, and actions of four classes fit into one table type. The tables use it for
// Action_HL_SetExtEvent_Error in HL and for Action_Nothing in Connecting. An action takes no
// argument and returns nothing, so whatever it needs or produces has to live in the objects of the
// channel. The definition stands before the tables, which instantiate it.
template <void (YSSChannelClass::*Action)()>
void YSSAutomatonTable::Channel(YSSChannelClass& channel) {
    (channel.*Action)();
}

// Same shape as Channel, but the method runs on the handshake_ member of the channel it is given.
// One constant table can thus serve many channels: the entry knows the method, and the object is
// found at the time of the call. It covers the default and connecting actions of HL, all of
// Negotiation, and Connecting apart from its four Action_Nothing entries. Naming a method of
// another class here does not compile, because the type of Action is fixed to methods of
// YSSHandshakeC.
template <void (YSSHandshakeC::*Action)()>
void YSSAutomatonTable::Handshake(YSSChannelClass& channel) {
    (channel.handshake_.*Action)();
}

// Runs the method on the keys_ member of the channel. All entries of ExchangePKey and CreateSKey
// go through here, and so do the six entries of HL that belong to the key stages: starting the
// exchange and the session key on either side, and Action_HL_ExchangePKeyOK in the active and the
// passive row. Both key tables therefore work on the same object, and what the exchange leaves in
// keys_ is still there when the session key is made, as long as the channel keeps that member.
template <void (YSSKeyExchangeC::*Action)()>
void YSSAutomatonTable::Keys(YSSChannelClass& channel) {
    (channel.keys_.*Action)();
}

// Runs the method on the data_ member of the channel. It appears in HL alone, with three methods.
// Action_HL_SetExtEvent_ChannelOpened stands in six entries, which are all the ways into
// STATE_READY_FOR_TRANSPORT from another state, so a new way into that state should select it too.
// Action_HL_UserSend and Action_HL_UserSendRetry stand in the row of that state and keep it, so
// any number of sends can follow one another. To use a class other than these four in a table, add
// a template of this form for it.
template <void (YSSDataPathC::*Action)()>
void YSSAutomatonTable::Data(YSSChannelClass& channel) {
    (channel.data_.*Action)();
}

// High-level automaton: 11 states by 14 events.
const YSSTransitionC YSSAutomatonTable::HL[11][14] = {
    // STATE_START
    {
        {Handshake<&H::Action_HL_PreapareToConnect>,                       STATE_CONNECT},                             // EVENT_USER_OPEN
        {Handshake<&H::Action_HL_Default>,                                 STATE_START},                               // EVENT_USER_SEND
        {Handshake<&H::Action_HL_Default>,                                 STATE_START},                               // EVENT_USER_SEND_RETRY
        {Channel<&C::Action_HL_SetExtEvent_Error>,                         STATE_END_ERROR},                           // EVENT_ERROR
        {Handshake<&H::Action_HL_Default>,                                 STATE_START},                               // EVENT_BEGIN_NEGOTIATION_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_START},                               // EVENT_BEGIN_NEGOTIATION_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_START},                               // EVENT_BEGIN_EXCHANGE_PKEY_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_START},                               // EVENT_BEGIN_EXCHANGE_PKEY_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_START},                               // EVENT_BEGIN_CREATE_SKEY_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_START},                               // EVENT_BEGIN_CREATE_SKEY_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_START},                               // EVENT_NEGOTIATION_OK
        {Handshake<&H::Action_HL_Default>,                                 STATE_START},                               // EVENT_BEGIN_RECEIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_START},                               // EVENT_DISCONNECT
        {Handshake<&H::Action_HL_Default>,                                 STATE_START},                               // EVENT_NEXT
    },
    // STATE_CONNECT
    {
        {Handshake<&H::Action_HL_Default>,                                 STATE_CONNECT},                             // EVENT_USER_OPEN
        {Handshake<&H::Action_HL_Default>,                                 STATE_CONNECT},                             // EVENT_USER_SEND
        {Handshake<&H::Action_HL_Default>,                                 STATE_CONNECT},                             // EVENT_USER_SEND_RETRY
        {Channel<&C::Action_HL_SetExtEvent_Error>,                         STATE_END_ERROR},                           // EVENT_ERROR
        {Handshake<&H::Action_HL_RunSubAutomata_Negotiation_Active>,       STATE_NEGOTIATION_ACTIVE},                  // EVENT_BEGIN_NEGOTIATION_ACTIVE
        {Handshake<&H::Action_HL_RunSubAutomata_Negotiation_Passive>,      STATE_NEGOTIATION_PASSIVE},                 // EVENT_BEGIN_NEGOTIATION_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_CONNECT},                             // EVENT_BEGIN_EXCHANGE_PKEY_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_CONNECT},                             // EVENT_BEGIN_EXCHANGE_PKEY_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_CONNECT},                             // EVENT_BEGIN_CREATE_SKEY_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_CONNECT},                             // EVENT_BEGIN_CREATE_SKEY_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_CONNECT},                             // EVENT_NEGOTIATION_OK
        {Handshake<&H::Action_HL_Default>,                                 STATE_CONNECT},                             // EVENT_BEGIN_RECEIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_CONNECT},                             // EVENT_DISCONNECT
        {Handshake<&H::Action_HL_RunSubAutomata_Connecting>,               STATE_CONNECT},                             // EVENT_NEXT
    },
    // STATE_NEGOTIATION_ACTIVE
    {
        {Handshake<&H::Action_HL_Default>,                                 STATE_NEGOTIATION_ACTIVE},                  // EVENT_USER_OPEN
        {Handshake<&H::Action_HL_Default>,                                 STATE_NEGOTIATION_ACTIVE},                  // EVENT_USER_SEND
        {Handshake<&H::Action_HL_Default>,                                 STATE_NEGOTIATION_ACTIVE},                  // EVENT_USER_SEND_RETRY
        {Channel<&C::Action_HL_SetExtEvent_Error>,                         STATE_END_ERROR},                           // EVENT_ERROR
        {Handshake<&H::Action_HL_Default>,                                 STATE_NEGOTIATION_ACTIVE},                  // EVENT_BEGIN_NEGOTIATION_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_NEGOTIATION_ACTIVE},                  // EVENT_BEGIN_NEGOTIATION_PASSIVE
        {Keys<&K::Action_HL_RunSubAutomata_ExchangePKey_Active>,           STATE_EXCHANGE_PUBLIC_KEY_ACTIVE},          // EVENT_BEGIN_EXCHANGE_PKEY_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_NEGOTIATION_ACTIVE},                  // EVENT_BEGIN_EXCHANGE_PKEY_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_NEGOTIATION_ACTIVE},                  // EVENT_BEGIN_CREATE_SKEY_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_NEGOTIATION_ACTIVE},                  // EVENT_BEGIN_CREATE_SKEY_PASSIVE
        {Handshake<&H::Action_HL_NegotiationOK>,                           STATE_NEGOTIATION_ACTIVE},                  // EVENT_NEGOTIATION_OK
        {Handshake<&H::Action_HL_Default>,                                 STATE_NEGOTIATION_ACTIVE},                  // EVENT_BEGIN_RECEIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_NEGOTIATION_ACTIVE},                  // EVENT_DISCONNECT
        {Data<&D::Action_HL_SetExtEvent_ChannelOpened>,                    STATE_READY_FOR_TRANSPORT},                 // EVENT_NEXT
    },
    // STATE_NEGOTIATION_PASSIVE
    {
        {Handshake<&H::Action_HL_Default>,                                 STATE_NEGOTIATION_PASSIVE},                 // EVENT_USER_OPEN
        {Handshake<&H::Action_HL_Default>,                                 STATE_NEGOTIATION_PASSIVE},                 // EVENT_USER_SEND
        {Handshake<&H::Action_HL_Default>,                                 STATE_NEGOTIATION_PASSIVE},                 // EVENT_USER_SEND_RETRY
        {Channel<&C::Action_HL_SetExtEvent_Error>,                         STATE_END_ERROR},                           // EVENT_ERROR
        {Handshake<&H::Action_HL_Default>,                                 STATE_NEGOTIATION_PASSIVE},                 // EVENT_BEGIN_NEGOTIATION_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_NEGOTIATION_PASSIVE},                 // EVENT_BEGIN_NEGOTIATION_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_NEGOTIATION_PASSIVE},                 // EVENT_BEGIN_EXCHANGE_PKEY_ACTIVE
        {Keys<&K::Action_HL_RunSubAutomata_ExchangePKey_Passive>,          STATE_EXCHANGE_PUBLIC_KEY_PASSIVE},         // EVENT_BEGIN_EXCHANGE_PKEY_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_NEGOTIATION_PASSIVE},                 // EVENT_BEGIN_CREATE_SKEY_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_NEGOTIATION_PASSIVE},                 // EVENT_BEGIN_CREATE_SKEY_PASSIVE
        {Handshake<&H::Action_HL_NegotiationOK>,                           STATE_NEGOTIATION_PASSIVE},                 // EVENT_NEGOTIATION_OK
        {Handshake<&H::Action_HL_Default>,                                 STATE_NEGOTIATION_PASSIVE},                 // EVENT_BEGIN_RECEIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_NEGOTIATION_PASSIVE},                 // EVENT_DISCONNECT
        {Data<&D::Action_HL_SetExtEvent_ChannelOpened>,                    STATE_READY_FOR_TRANSPORT},                 // EVENT_NEXT
    },
    // STATE_EXCHANGE_PUBLIC_KEY_ACTIVE
    {
        {Handshake<&H::Action_HL_Default>,                                 STATE_EXCHANGE_PUBLIC_KEY_ACTIVE},          // EVENT_USER_OPEN
        {Handshake<&H::Action_HL_Default>,                                 STATE_EXCHANGE_PUBLIC_KEY_ACTIVE},          // EVENT_USER_SEND
        {Handshake<&H::Action_HL_Default>,                                 STATE_EXCHANGE_PUBLIC_KEY_ACTIVE},          // EVENT_USER_SEND_RETRY
        {Channel<&C::Action_HL_SetExtEvent_Error>,                         STATE_END_ERROR},                           // EVENT_ERROR
        {Handshake<&H::Action_HL_Default>,                                 STATE_EXCHANGE_PUBLIC_KEY_ACTIVE},          // EVENT_BEGIN_NEGOTIATION_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_EXCHANGE_PUBLIC_KEY_ACTIVE},          // EVENT_BEGIN_NEGOTIATION_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_EXCHANGE_PUBLIC_KEY_ACTIVE},          // EVENT_BEGIN_EXCHANGE_PKEY_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_EXCHANGE_PUBLIC_KEY_ACTIVE},          // EVENT_BEGIN_EXCHANGE_PKEY_PASSIVE
        {Keys<&K::Action_HL_RunSubAutomata_CreateSKey_Active>,             STATE_CREATE_SESSION_KEY_ACTIVE},           // EVENT_BEGIN_CREATE_SKEY_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_EXCHANGE_PUBLIC_KEY_ACTIVE},          // EVENT_BEGIN_CREATE_SKEY_PASSIVE
        {Keys<&K::Action_HL_ExchangePKeyOK>,                               STATE_EXCHANGE_PUBLIC_KEY_ACTIVE},          // EVENT_NEGOTIATION_OK
        {Handshake<&H::Action_HL_Default>,                                 STATE_EXCHANGE_PUBLIC_KEY_ACTIVE},          // EVENT_BEGIN_RECEIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_EXCHANGE_PUBLIC_KEY_ACTIVE},          // EVENT_DISCONNECT
        {Data<&D::Action_HL_SetExtEvent_ChannelOpened>,                    STATE_READY_FOR_TRANSPORT},                 // EVENT_NEXT
    },
    // STATE_EXCHANGE_PUBLIC_KEY_PASSIVE
    {
        {Handshake<&H::Action_HL_Default>,                                 STATE_EXCHANGE_PUBLIC_KEY_PASSIVE},         // EVENT_USER_OPEN
        {Handshake<&H::Action_HL_Default>,                                 STATE_EXCHANGE_PUBLIC_KEY_PASSIVE},         // EVENT_USER_SEND
        {Handshake<&H::Action_HL_Default>,                                 STATE_EXCHANGE_PUBLIC_KEY_PASSIVE},         // EVENT_USER_SEND_RETRY
        {Channel<&C::Action_HL_SetExtEvent_Error>,                         STATE_END_ERROR},                           // EVENT_ERROR
        {Handshake<&H::Action_HL_Default>,                                 STATE_EXCHANGE_PUBLIC_KEY_PASSIVE},         // EVENT_BEGIN_NEGOTIATION_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_EXCHANGE_PUBLIC_KEY_PASSIVE},         // EVENT_BEGIN_NEGOTIATION_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_EXCHANGE_PUBLIC_KEY_PASSIVE},         // EVENT_BEGIN_EXCHANGE_PKEY_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_EXCHANGE_PUBLIC_KEY_PASSIVE},         // EVENT_BEGIN_EXCHANGE_PKEY_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_EXCHANGE_PUBLIC_KEY_PASSIVE},         // EVENT_BEGIN_CREATE_SKEY_ACTIVE
        {Keys<&K::Action_HL_RunSubAutomata_CreateSKey_Passive>,            STATE_CREATE_SESSION_KEY_PASSIVE},          // EVENT_BEGIN_CREATE_SKEY_PASSIVE
        {Keys<&K::Action_HL_ExchangePKeyOK>,                               STATE_EXCHANGE_PUBLIC_KEY_PASSIVE},         // EVENT_NEGOTIATION_OK
        {Handshake<&H::Action_HL_Default>,                                 STATE_EXCHANGE_PUBLIC_KEY_PASSIVE},         // EVENT_BEGIN_RECEIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_EXCHANGE_PUBLIC_KEY_PASSIVE},         // EVENT_DISCONNECT
        {Data<&D::Action_HL_SetExtEvent_ChannelOpened>,                    STATE_READY_FOR_TRANSPORT},                 // EVENT_NEXT
    },
    // STATE_CREATE_SESSION_KEY_ACTIVE
    {
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_ACTIVE},           // EVENT_USER_OPEN
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_ACTIVE},           // EVENT_USER_SEND
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_ACTIVE},           // EVENT_USER_SEND_RETRY
        {Channel<&C::Action_HL_SetExtEvent_Error>,                         STATE_END_ERROR},                           // EVENT_ERROR
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_ACTIVE},           // EVENT_BEGIN_NEGOTIATION_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_ACTIVE},           // EVENT_BEGIN_NEGOTIATION_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_ACTIVE},           // EVENT_BEGIN_EXCHANGE_PKEY_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_ACTIVE},           // EVENT_BEGIN_EXCHANGE_PKEY_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_ACTIVE},           // EVENT_BEGIN_CREATE_SKEY_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_ACTIVE},           // EVENT_BEGIN_CREATE_SKEY_PASSIVE
        {Data<&D::Action_HL_SetExtEvent_ChannelOpened>,                    STATE_READY_FOR_TRANSPORT},                 // EVENT_NEGOTIATION_OK
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_ACTIVE},           // EVENT_BEGIN_RECEIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_ACTIVE},           // EVENT_DISCONNECT
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_ACTIVE},           // EVENT_NEXT
    },
    // STATE_CREATE_SESSION_KEY_PASSIVE
    {
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_PASSIVE},          // EVENT_USER_OPEN
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_PASSIVE},          // EVENT_USER_SEND
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_PASSIVE},          // EVENT_USER_SEND_RETRY
        {Channel<&C::Action_HL_SetExtEvent_Error>,                         STATE_END_ERROR},                           // EVENT_ERROR
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_PASSIVE},          // EVENT_BEGIN_NEGOTIATION_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_PASSIVE},          // EVENT_BEGIN_NEGOTIATION_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_PASSIVE},          // EVENT_BEGIN_EXCHANGE_PKEY_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_PASSIVE},          // EVENT_BEGIN_EXCHANGE_PKEY_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_PASSIVE},          // EVENT_BEGIN_CREATE_SKEY_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_PASSIVE},          // EVENT_BEGIN_CREATE_SKEY_PASSIVE
        {Data<&D::Action_HL_SetExtEvent_ChannelOpened>,                    STATE_READY_FOR_TRANSPORT},                 // EVENT_NEGOTIATION_OK
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_PASSIVE},          // EVENT_BEGIN_RECEIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_PASSIVE},          // EVENT_DISCONNECT
        {Handshake<&H::Action_HL_Default>,                                 STATE_CREATE_SESSION_KEY_PASSIVE},          // EVENT_NEXT
    },
    // STATE_READY_FOR_TRANSPORT
    {
        {Handshake<&H::Action_HL_Default>,                                 STATE_READY_FOR_TRANSPORT},                 // EVENT_USER_OPEN
        {Data<&D::Action_HL_UserSend>,                                     STATE_READY_FOR_TRANSPORT},                 // EVENT_USER_SEND
        {Data<&D::Action_HL_UserSendRetry>,                                STATE_READY_FOR_TRANSPORT},                 // EVENT_USER_SEND_RETRY
        {Channel<&C::Action_HL_SetExtEvent_Error>,                         STATE_END_ERROR},                           // EVENT_ERROR
        {Handshake<&H::Action_HL_Default>,                                 STATE_READY_FOR_TRANSPORT},                 // EVENT_BEGIN_NEGOTIATION_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_READY_FOR_TRANSPORT},                 // EVENT_BEGIN_NEGOTIATION_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_READY_FOR_TRANSPORT},                 // EVENT_BEGIN_EXCHANGE_PKEY_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_READY_FOR_TRANSPORT},                 // EVENT_BEGIN_EXCHANGE_PKEY_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_READY_FOR_TRANSPORT},                 // EVENT_BEGIN_CREATE_SKEY_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_READY_FOR_TRANSPORT},                 // EVENT_BEGIN_CREATE_SKEY_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_READY_FOR_TRANSPORT},                 // EVENT_NEGOTIATION_OK
        {Handshake<&H::Action_HL_Default>,                                 STATE_READY_FOR_TRANSPORT},                 // EVENT_BEGIN_RECEIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_READY_FOR_TRANSPORT},                 // EVENT_DISCONNECT
        {Handshake<&H::Action_HL_Default>,                                 STATE_READY_FOR_TRANSPORT},                 // EVENT_NEXT
    },
    // STATE_END_OK
    {
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_OK},                              // EVENT_USER_OPEN
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_OK},                              // EVENT_USER_SEND
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_OK},                              // EVENT_USER_SEND_RETRY
        {Channel<&C::Action_HL_SetExtEvent_Error>,                         STATE_END_ERROR},                           // EVENT_ERROR
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_OK},                              // EVENT_BEGIN_NEGOTIATION_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_OK},                              // EVENT_BEGIN_NEGOTIATION_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_OK},                              // EVENT_BEGIN_EXCHANGE_PKEY_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_OK},                              // EVENT_BEGIN_EXCHANGE_PKEY_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_OK},                              // EVENT_BEGIN_CREATE_SKEY_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_OK},                              // EVENT_BEGIN_CREATE_SKEY_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_OK},                              // EVENT_NEGOTIATION_OK
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_OK},                              // EVENT_BEGIN_RECEIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_OK},                              // EVENT_DISCONNECT
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_OK},                              // EVENT_NEXT
    },
    // STATE_END_ERROR
    {
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_ERROR},                           // EVENT_USER_OPEN
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_ERROR},                           // EVENT_USER_SEND
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_ERROR},                           // EVENT_USER_SEND_RETRY
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_ERROR},                           // EVENT_ERROR
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_ERROR},                           // EVENT_BEGIN_NEGOTIATION_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_ERROR},                           // EVENT_BEGIN_NEGOTIATION_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_ERROR},                           // EVENT_BEGIN_EXCHANGE_PKEY_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_ERROR},                           // EVENT_BEGIN_EXCHANGE_PKEY_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_ERROR},                           // EVENT_BEGIN_CREATE_SKEY_ACTIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_ERROR},                           // EVENT_BEGIN_CREATE_SKEY_PASSIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_ERROR},                           // EVENT_NEGOTIATION_OK
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_ERROR},                           // EVENT_BEGIN_RECEIVE
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_ERROR},                           // EVENT_DISCONNECT
        {Handshake<&H::Action_HL_Default>,                                 STATE_END_ERROR},                           // EVENT_NEXT
    },
};

// Connecting: 9 states by 13 events.
const YSSTransitionC YSSAutomatonTable::Connecting[9][13] = {
    // CONNECTING_STATE_START
    {
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_START},                    // CONNECTING_EVENT_FRAME_SENT
        {Handshake<&H::Action_LL_Connecting_HandleTimeout>,                CONNECTING_STATE_START},                    // CONNECTING_EVENT_TIMEOUT
        {Handshake<&H::Action_LL_SetHLEvent_Error>,                        CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_ERROR
        {Handshake<&H::Action_LL_Connecting_SendConnectIndication>,        CONNECTING_STATE_WAIT_FOR_CONNECTIND},      // CONNECTING_EVENT_SEND_CONNECT_IND
        {Handshake<&H::Action_LL_Connecting_AnswerConnectIndication>,      CONNECTING_STATE_CHECK_ROLE},               // CONNECTING_EVENT_RECEIVE_CONNECT_IND
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_START},                    // CONNECTING_EVENT_SEND_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_START},                    // CONNECTING_EVENT_RECEIVE_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_START},                    // CONNECTING_EVENT_SEND_CONNECT_CONF
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_START},                    // CONNECTING_EVENT_RECEIVE_CONNECT_CONF
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_START},                    // CONNECTING_EVENT_GOTO_WAIT_FOR_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_SendDisconnectReq>,            CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_SEND_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_HandleDisconnectReq>,          CONNECTING_STATE_RECEIVE_DISCONNECT_REQ},   // CONNECTING_EVENT_RECEIVE_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_START},                    // CONNECTING_EVENT_NEXT_CONNECTING_STATE
    },
    // CONNECTING_STATE_STOP
    {
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_STOP},                     // CONNECTING_EVENT_FRAME_SENT
        {Handshake<&H::Action_LL_Connecting_HandleTimeout>,                CONNECTING_STATE_STOP},                     // CONNECTING_EVENT_TIMEOUT
        {Handshake<&H::Action_LL_SetHLEvent_Error>,                        CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_ERROR
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_STOP},                     // CONNECTING_EVENT_SEND_CONNECT_IND
        {Channel<&C::Action_Nothing>,                                      CONNECTING_STATE_STOP},                     // CONNECTING_EVENT_RECEIVE_CONNECT_IND
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_STOP},                     // CONNECTING_EVENT_SEND_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_STOP},                     // CONNECTING_EVENT_RECEIVE_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_STOP},                     // CONNECTING_EVENT_SEND_CONNECT_CONF
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_STOP},                     // CONNECTING_EVENT_RECEIVE_CONNECT_CONF
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_STOP},                     // CONNECTING_EVENT_GOTO_WAIT_FOR_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_SendDisconnectReq>,            CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_SEND_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_HandleDisconnectReq>,          CONNECTING_STATE_RECEIVE_DISCONNECT_REQ},   // CONNECTING_EVENT_RECEIVE_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_STOP},                     // CONNECTING_EVENT_NEXT_CONNECTING_STATE
    },
    // CONNECTING_STATE_END_OK
    {
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_END_OK},                   // CONNECTING_EVENT_FRAME_SENT
        {Handshake<&H::Action_LL_Connecting_HandleTimeout>,                CONNECTING_STATE_END_OK},                   // CONNECTING_EVENT_TIMEOUT
        {Handshake<&H::Action_LL_SetHLEvent_Error>,                        CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_ERROR
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_END_OK},                   // CONNECTING_EVENT_SEND_CONNECT_IND
        {Channel<&C::Action_Nothing>,                                      CONNECTING_STATE_END_OK},                   // CONNECTING_EVENT_RECEIVE_CONNECT_IND
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_END_OK},                   // CONNECTING_EVENT_SEND_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_END_OK},                   // CONNECTING_EVENT_RECEIVE_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_END_OK},                   // CONNECTING_EVENT_SEND_CONNECT_CONF
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_END_OK},                   // CONNECTING_EVENT_RECEIVE_CONNECT_CONF
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_END_OK},                   // CONNECTING_EVENT_GOTO_WAIT_FOR_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_SendDisconnectReq>,            CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_SEND_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_HandleDisconnectReq>,          CONNECTING_STATE_RECEIVE_DISCONNECT_REQ},   // CONNECTING_EVENT_RECEIVE_DISCONNECT_REQ
        {Handshake<&H::Action_LL_SetHLEvent_OK>,                           CONNECTING_STATE_END_OK},                   // CONNECTING_EVENT_NEXT_CONNECTING_STATE
    },
    // CONNECTING_STATE_END_ERROR
    {
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_FRAME_SENT
        {Handshake<&H::Action_LL_Connecting_HandleTimeout>,                CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_TIMEOUT
        {Handshake<&H::Action_LL_SetHLEvent_Error>,                        CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_ERROR
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_SEND_CONNECT_IND
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_RECEIVE_CONNECT_IND
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_SEND_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_RECEIVE_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_SEND_CONNECT_CONF
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_RECEIVE_CONNECT_CONF
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_GOTO_WAIT_FOR_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_SendDisconnectReq>,            CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_SEND_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_HandleDisconnectReq>,          CONNECTING_STATE_RECEIVE_DISCONNECT_REQ},   // CONNECTING_EVENT_RECEIVE_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_NEXT_CONNECTING_STATE
    },
    // CONNECTING_STATE_WAIT_FOR_CONNECTIND
    {
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTIND},      // CONNECTING_EVENT_FRAME_SENT
        {Handshake<&H::Action_LL_Connecting_HandleTimeout>,                CONNECTING_STATE_WAIT_FOR_CONNECTIND},      // CONNECTING_EVENT_TIMEOUT
        {Handshake<&H::Action_LL_SetHLEvent_Error>,                        CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_ERROR
        {Handshake<&H::Action_LL_Connecting_SendConnectIndication>,        CONNECTING_STATE_WAIT_FOR_CONNECTIND},      // CONNECTING_EVENT_SEND_CONNECT_IND
        {Handshake<&H::Action_LL_Connecting_SetSessionId>,                 CONNECTING_STATE_CHECK_ROLE},               // CONNECTING_EVENT_RECEIVE_CONNECT_IND
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTIND},      // CONNECTING_EVENT_SEND_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTIND},      // CONNECTING_EVENT_RECEIVE_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTIND},      // CONNECTING_EVENT_SEND_CONNECT_CONF
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTIND},      // CONNECTING_EVENT_RECEIVE_CONNECT_CONF
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTIND},      // CONNECTING_EVENT_GOTO_WAIT_FOR_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_SendDisconnectReq>,            CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_SEND_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_HandleDisconnectReq>,          CONNECTING_STATE_RECEIVE_DISCONNECT_REQ},   // CONNECTING_EVENT_RECEIVE_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTIND},      // CONNECTING_EVENT_NEXT_CONNECTING_STATE
    },
    // CONNECTING_STATE_CHECK_ROLE
    {
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_CHECK_ROLE},               // CONNECTING_EVENT_FRAME_SENT
        {Handshake<&H::Action_LL_Connecting_TimeoutError>,                 CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_TIMEOUT
        {Handshake<&H::Action_LL_SetHLEvent_Error>,                        CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_ERROR
        {Handshake<&H::Action_LL_Connecting_SendConnectIndication>,        CONNECTING_STATE_WAIT_FOR_CONNECTIND},      // CONNECTING_EVENT_SEND_CONNECT_IND
        {Channel<&C::Action_Nothing>,                                      CONNECTING_STATE_CHECK_ROLE},               // CONNECTING_EVENT_RECEIVE_CONNECT_IND
        {Handshake<&H::Action_LL_Connecting_SendConnectReq>,               CONNECTING_STATE_WAIT_FOR_CONNECTCONF},     // CONNECTING_EVENT_SEND_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_EarlyConnectReq>,              CONNECTING_STATE_WAIT_FOR_CONNECTREQ},      // CONNECTING_EVENT_RECEIVE_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_CHECK_ROLE},               // CONNECTING_EVENT_SEND_CONNECT_CONF
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_CHECK_ROLE},               // CONNECTING_EVENT_RECEIVE_CONNECT_CONF
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTREQ},      // CONNECTING_EVENT_GOTO_WAIT_FOR_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_SendDisconnectReq>,            CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_SEND_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_HandleDisconnectReq>,          CONNECTING_STATE_RECEIVE_DISCONNECT_REQ},   // CONNECTING_EVENT_RECEIVE_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_CheckRole>,                    CONNECTING_STATE_CHECK_ROLE},               // CONNECTING_EVENT_NEXT_CONNECTING_STATE
    },
    // CONNECTING_STATE_WAIT_FOR_CONNECTCONF
    {
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTCONF},     // CONNECTING_EVENT_FRAME_SENT
        {Handshake<&H::Action_LL_Connecting_TimeoutError>,                 CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_TIMEOUT
        {Handshake<&H::Action_LL_SetHLEvent_Error>,                        CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_ERROR
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTCONF},     // CONNECTING_EVENT_SEND_CONNECT_IND
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTCONF},     // CONNECTING_EVENT_RECEIVE_CONNECT_IND
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTCONF},     // CONNECTING_EVENT_SEND_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTCONF},     // CONNECTING_EVENT_RECEIVE_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTCONF},     // CONNECTING_EVENT_SEND_CONNECT_CONF
        {Handshake<&H::Action_LL_Connecting_HandleConnectConf>,            CONNECTING_STATE_END_OK},                   // CONNECTING_EVENT_RECEIVE_CONNECT_CONF
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTCONF},     // CONNECTING_EVENT_GOTO_WAIT_FOR_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_SendDisconnectReq>,            CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_SEND_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_HandleDisconnectReq>,          CONNECTING_STATE_RECEIVE_DISCONNECT_REQ},   // CONNECTING_EVENT_RECEIVE_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTCONF},     // CONNECTING_EVENT_NEXT_CONNECTING_STATE
    },
    // CONNECTING_STATE_WAIT_FOR_CONNECTREQ
    {
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTREQ},      // CONNECTING_EVENT_FRAME_SENT
        {Handshake<&H::Action_LL_Connecting_HandleTimeout>,                CONNECTING_STATE_WAIT_FOR_CONNECTREQ},      // CONNECTING_EVENT_TIMEOUT
        {Handshake<&H::Action_LL_SetHLEvent_Error>,                        CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_ERROR
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTREQ},      // CONNECTING_EVENT_SEND_CONNECT_IND
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTREQ},      // CONNECTING_EVENT_RECEIVE_CONNECT_IND
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTREQ},      // CONNECTING_EVENT_SEND_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_CheckSessionId>,               CONNECTING_STATE_WAIT_FOR_CONNECTREQ},      // CONNECTING_EVENT_RECEIVE_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_SendConnectConf>,              CONNECTING_STATE_END_OK},                   // CONNECTING_EVENT_SEND_CONNECT_CONF
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTREQ},      // CONNECTING_EVENT_RECEIVE_CONNECT_CONF
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTREQ},      // CONNECTING_EVENT_GOTO_WAIT_FOR_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_SendDisconnectReq>,            CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_SEND_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_HandleDisconnectReq>,          CONNECTING_STATE_RECEIVE_DISCONNECT_REQ},   // CONNECTING_EVENT_RECEIVE_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_WAIT_FOR_CONNECTREQ},      // CONNECTING_EVENT_NEXT_CONNECTING_STATE
    },
    // CONNECTING_STATE_RECEIVE_DISCONNECT_REQ
    {
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_RECEIVE_DISCONNECT_REQ},   // CONNECTING_EVENT_FRAME_SENT
        {Handshake<&H::Action_LL_Connecting_TimeoutError>,                 CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_TIMEOUT
        {Handshake<&H::Action_LL_SetHLEvent_Error>,                        CONNECTING_STATE_END_ERROR},                // CONNECTING_EVENT_ERROR
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_RECEIVE_DISCONNECT_REQ},   // CONNECTING_EVENT_SEND_CONNECT_IND
        {Channel<&C::Action_Nothing>,                                      CONNECTING_STATE_RECEIVE_DISCONNECT_REQ},   // CONNECTING_EVENT_RECEIVE_CONNECT_IND
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_RECEIVE_DISCONNECT_REQ},   // CONNECTING_EVENT_SEND_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_CheckSessionId>,               CONNECTING_STATE_RECEIVE_DISCONNECT_REQ},   // CONNECTING_EVENT_RECEIVE_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_RECEIVE_DISCONNECT_REQ},   // CONNECTING_EVENT_SEND_CONNECT_CONF
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_RECEIVE_DISCONNECT_REQ},   // CONNECTING_EVENT_RECEIVE_CONNECT_CONF
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_RECEIVE_DISCONNECT_REQ},   // CONNECTING_EVENT_GOTO_WAIT_FOR_CONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_SendDisconnectReq>,            CONNECTING_STATE_RECEIVE_DISCONNECT_REQ},   // CONNECTING_EVENT_SEND_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_HandleDisconnectReq>,          CONNECTING_STATE_RECEIVE_DISCONNECT_REQ},   // CONNECTING_EVENT_RECEIVE_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Connecting_Default>,                      CONNECTING_STATE_RECEIVE_DISCONNECT_REQ},   // CONNECTING_EVENT_NEXT_CONNECTING_STATE
    },
};

// Negotiation: 4 states by 10 events.
const YSSTransitionC YSSAutomatonTable::Negotiation[4][10] = {
    // NEGOTIATION_STATE_START
    {
        {Handshake<&H::Action_LL_Negotiation_Default>,                     NEGOTIATION_STATE_START},                   // NEGOTIATION_EVENT_FRAME_SENT
        {Handshake<&H::Action_LL_Negotiation_SetTimeout_Error>,            NEGOTIATION_STATE_END_ERROR},               // NEGOTIATION_EVENT_TIMEOUT
        {Handshake<&H::Action_LL_Negotiation_SetHLEvent_Error>,            NEGOTIATION_STATE_END_ERROR},               // NEGOTIATION_EVENT_ERROR
        {Handshake<&H::Action_LL_Negotiation_SendOptionsReq>,              NEGOTIATION_STATE_SEND_OPTIONS_REQ},        // NEGOTIATION_EVENT_SEND_OPTIONS_REQ
        {Handshake<&H::Action_LL_Negotiation_CheckOptions>,                NEGOTIATION_STATE_START},                   // NEGOTIATION_EVENT_RECEIVE_OPTIONS_REQ
        {Handshake<&H::Action_LL_Negotiation_SendOptionsOK>,               NEGOTIATION_STATE_END_OK},                  // NEGOTIATION_EVENT_SEND_OPTIONS_OK
        {Handshake<&H::Action_LL_Negotiation_Default>,                     NEGOTIATION_STATE_START},                   // NEGOTIATION_EVENT_RECEIVE_OPTIONS_OK
        {Handshake<&H::Action_LL_Negotiation_SendDisconnectReq>,           NEGOTIATION_STATE_END_ERROR},               // NEGOTIATION_EVENT_SEND_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Negotiation_Default>,                     NEGOTIATION_STATE_START},                   // NEGOTIATION_EVENT_RECEIVE_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Negotiation_SendOptionsOK>,               NEGOTIATION_STATE_END_OK},                  // NEGOTIATION_EVENT_NEXT_NEGOTIATION_STATE
    },
    // NEGOTIATION_STATE_SEND_OPTIONS_REQ
    {
        {Handshake<&H::Action_LL_Negotiation_Default>,                     NEGOTIATION_STATE_SEND_OPTIONS_REQ},        // NEGOTIATION_EVENT_FRAME_SENT
        {Handshake<&H::Action_LL_Negotiation_SetTimeout_Error>,            NEGOTIATION_STATE_END_ERROR},               // NEGOTIATION_EVENT_TIMEOUT
        {Handshake<&H::Action_LL_Negotiation_SetHLEvent_Error>,            NEGOTIATION_STATE_END_ERROR},               // NEGOTIATION_EVENT_ERROR
        {Handshake<&H::Action_LL_Negotiation_Default>,                     NEGOTIATION_STATE_SEND_OPTIONS_REQ},        // NEGOTIATION_EVENT_SEND_OPTIONS_REQ
        {Handshake<&H::Action_LL_Negotiation_Default>,                     NEGOTIATION_STATE_SEND_OPTIONS_REQ},        // NEGOTIATION_EVENT_RECEIVE_OPTIONS_REQ
        {Handshake<&H::Action_LL_Negotiation_SendOptionsOK>,               NEGOTIATION_STATE_END_OK},                  // NEGOTIATION_EVENT_SEND_OPTIONS_OK
        {Handshake<&H::Action_LL_Negotiation_SetNextState>,                NEGOTIATION_STATE_END_OK},                  // NEGOTIATION_EVENT_RECEIVE_OPTIONS_OK
        {Handshake<&H::Action_LL_Negotiation_Default>,                     NEGOTIATION_STATE_SEND_OPTIONS_REQ},        // NEGOTIATION_EVENT_SEND_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Negotiation_SetNextState>,                NEGOTIATION_STATE_END_ERROR},               // NEGOTIATION_EVENT_RECEIVE_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Negotiation_SendOptionsOK>,               NEGOTIATION_STATE_SEND_OPTIONS_REQ},        // NEGOTIATION_EVENT_NEXT_NEGOTIATION_STATE
    },
    // NEGOTIATION_STATE_END_OK
    {
        {Handshake<&H::Action_LL_Negotiation_Default>,                     NEGOTIATION_STATE_END_OK},                  // NEGOTIATION_EVENT_FRAME_SENT
        {Handshake<&H::Action_LL_Negotiation_SetTimeout_Error>,            NEGOTIATION_STATE_END_ERROR},               // NEGOTIATION_EVENT_TIMEOUT
        {Handshake<&H::Action_LL_Negotiation_SetHLEvent_Error>,            NEGOTIATION_STATE_END_ERROR},               // NEGOTIATION_EVENT_ERROR
        {Handshake<&H::Action_LL_Negotiation_Default>,                     NEGOTIATION_STATE_END_OK},                  // NEGOTIATION_EVENT_SEND_OPTIONS_REQ
        {Handshake<&H::Action_LL_Negotiation_Default>,                     NEGOTIATION_STATE_END_OK},                  // NEGOTIATION_EVENT_RECEIVE_OPTIONS_REQ
        {Handshake<&H::Action_LL_Negotiation_Default>,                     NEGOTIATION_STATE_END_OK},                  // NEGOTIATION_EVENT_SEND_OPTIONS_OK
        {Handshake<&H::Action_LL_Negotiation_Default>,                     NEGOTIATION_STATE_END_OK},                  // NEGOTIATION_EVENT_RECEIVE_OPTIONS_OK
        {Handshake<&H::Action_LL_Negotiation_Default>,                     NEGOTIATION_STATE_END_OK},                  // NEGOTIATION_EVENT_SEND_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Negotiation_Default>,                     NEGOTIATION_STATE_END_OK},                  // NEGOTIATION_EVENT_RECEIVE_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Negotiation_SetHLEvent_OK>,               NEGOTIATION_STATE_END_OK},                  // NEGOTIATION_EVENT_NEXT_NEGOTIATION_STATE
    },
    // NEGOTIATION_STATE_END_ERROR
    {
        {Handshake<&H::Action_LL_Negotiation_Default>,                     NEGOTIATION_STATE_END_ERROR},               // NEGOTIATION_EVENT_FRAME_SENT
        {Handshake<&H::Action_LL_Negotiation_SetTimeout_Error>,            NEGOTIATION_STATE_END_ERROR},               // NEGOTIATION_EVENT_TIMEOUT
        {Handshake<&H::Action_LL_Negotiation_SetHLEvent_Error>,            NEGOTIATION_STATE_END_ERROR},               // NEGOTIATION_EVENT_ERROR
        {Handshake<&H::Action_LL_Negotiation_Default>,                     NEGOTIATION_STATE_END_ERROR},               // NEGOTIATION_EVENT_SEND_OPTIONS_REQ
        {Handshake<&H::Action_LL_Negotiation_Default>,                     NEGOTIATION_STATE_END_ERROR},               // NEGOTIATION_EVENT_RECEIVE_OPTIONS_REQ
        {Handshake<&H::Action_LL_Negotiation_Default>,                     NEGOTIATION_STATE_END_ERROR},               // NEGOTIATION_EVENT_SEND_OPTIONS_OK
        {Handshake<&H::Action_LL_Negotiation_Default>,                     NEGOTIATION_STATE_END_ERROR},               // NEGOTIATION_EVENT_RECEIVE_OPTIONS_OK
        {Handshake<&H::Action_LL_Negotiation_Default>,                     NEGOTIATION_STATE_END_ERROR},               // NEGOTIATION_EVENT_SEND_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Negotiation_Default>,                     NEGOTIATION_STATE_END_ERROR},               // NEGOTIATION_EVENT_RECEIVE_DISCONNECT_REQ
        {Handshake<&H::Action_LL_Negotiation_SetHLEvent_Error_From_Frame>, NEGOTIATION_STATE_END_ERROR},               // NEGOTIATION_EVENT_NEXT_NEGOTIATION_STATE
    },
};

// ExchangePKey: 10 states by 11 events.
const YSSTransitionC YSSAutomatonTable::ExchangePKey[10][11] = {
    // EXCHANGE_PKEY_STATE_START
    {
        {Keys<&K::Action_LL_ExchangePKey_SendRSAReq>,                      EXCHANGE_PKEY_STATE_SEND_RSA_REQ},          // EXCHANGE_PKEY_EVENT_SEND_RSA_REQ
        {Keys<&K::Action_LL_ExchangePKey_CheckClientCert>,                 EXCHANGE_PKEY_STATE_CHECK_CLIENT_CERT},     // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_START},                 // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_CONF
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_START},                 // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_TEST
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_START},                 // EXCHANGE_PKEY_EVENT_INVALID_CERT
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_START},                 // EXCHANGE_PKEY_EVENT_RECEIVE_DISCONNECT_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_START},                 // EXCHANGE_PKEY_EVENT_INVALID_KEY
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_START},                 // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_OK
        {Keys<&K::Action_LL_ExchangePKey_HandleTimeout>,                   EXCHANGE_PKEY_STATE_START},                 // EXCHANGE_PKEY_EVENT_TIMEOUT
        {Keys<&K::Action_LL_ExchangePKey_SetHLEvent_Error>,                EXCHANGE_PKEY_STATE_END_ERROR},             // EXCHANGE_PKEY_EVENT_ERROR
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_START},                 // EXCHANGE_PKEY_EVENT_NEXT_STATE
    },
    // EXCHANGE_PKEY_STATE_SEND_RSA_REQ
    {
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_REQ},          // EXCHANGE_PKEY_EVENT_SEND_RSA_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_REQ},          // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_REQ
        {Keys<&K::Action_LL_ExchangePKey_CheckServerCert>,                 EXCHANGE_PKEY_STATE_CHECK_SERVER_CERT},     // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_CONF
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_REQ},          // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_TEST
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_REQ},          // EXCHANGE_PKEY_EVENT_INVALID_CERT
        {Keys<&K::Action_LL_ExchangePKey_HandleDisconnectReq>,             EXCHANGE_PKEY_STATE_SEND_RSA_REQ},          // EXCHANGE_PKEY_EVENT_RECEIVE_DISCONNECT_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_REQ},          // EXCHANGE_PKEY_EVENT_INVALID_KEY
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_REQ},          // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_OK
        {Keys<&K::Action_LL_ExchangePKey_HandleTimeout>,                   EXCHANGE_PKEY_STATE_SEND_RSA_REQ},          // EXCHANGE_PKEY_EVENT_TIMEOUT
        {Keys<&K::Action_LL_ExchangePKey_SetHLEvent_Error>,                EXCHANGE_PKEY_STATE_END_ERROR},             // EXCHANGE_PKEY_EVENT_ERROR
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_REQ},          // EXCHANGE_PKEY_EVENT_NEXT_STATE
    },
    // EXCHANGE_PKEY_STATE_CHECK_CLIENT_CERT
    {
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_CHECK_CLIENT_CERT},     // EXCHANGE_PKEY_EVENT_SEND_RSA_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_CHECK_CLIENT_CERT},     // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_CHECK_CLIENT_CERT},     // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_CONF
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_CHECK_CLIENT_CERT},     // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_TEST
        {Keys<&K::Action_LL_ExchangePKey_SendDisconnectReq_IvalidCert>,    EXCHANGE_PKEY_STATE_CHECK_CLIENT_CERT},     // EXCHANGE_PKEY_EVENT_INVALID_CERT
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_CHECK_CLIENT_CERT},     // EXCHANGE_PKEY_EVENT_RECEIVE_DISCONNECT_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_CHECK_CLIENT_CERT},     // EXCHANGE_PKEY_EVENT_INVALID_KEY
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_CHECK_CLIENT_CERT},     // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_OK
        {Keys<&K::Action_LL_ExchangePKey_HandleTimeout>,                   EXCHANGE_PKEY_STATE_CHECK_CLIENT_CERT},     // EXCHANGE_PKEY_EVENT_TIMEOUT
        {Keys<&K::Action_LL_ExchangePKey_SetHLEvent_Error>,                EXCHANGE_PKEY_STATE_END_ERROR},             // EXCHANGE_PKEY_EVENT_ERROR
        {Keys<&K::Action_LL_ExchangePKey_SendRSAConf>,                     EXCHANGE_PKEY_STATE_SEND_RSA_CONF},         // EXCHANGE_PKEY_EVENT_NEXT_STATE
    },
    // EXCHANGE_PKEY_STATE_SEND_RSA_CONF
    {
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_CONF},         // EXCHANGE_PKEY_EVENT_SEND_RSA_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_CONF},         // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_CONF},         // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_CONF
        {Keys<&K::Action_LL_ExchangePKey_TestRSATest>,                     EXCHANGE_PKEY_STATE_TEST_RSA_TEST_CLIENT},  // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_TEST
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_CONF},         // EXCHANGE_PKEY_EVENT_INVALID_CERT
        {Keys<&K::Action_LL_ExchangePKey_HandleDisconnectReq>,             EXCHANGE_PKEY_STATE_SEND_RSA_CONF},         // EXCHANGE_PKEY_EVENT_RECEIVE_DISCONNECT_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_CONF},         // EXCHANGE_PKEY_EVENT_INVALID_KEY
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_CONF},         // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_OK
        {Keys<&K::Action_LL_ExchangePKey_HandleTimeout>,                   EXCHANGE_PKEY_STATE_SEND_RSA_CONF},         // EXCHANGE_PKEY_EVENT_TIMEOUT
        {Keys<&K::Action_LL_ExchangePKey_SetHLEvent_Error>,                EXCHANGE_PKEY_STATE_END_ERROR},             // EXCHANGE_PKEY_EVENT_ERROR
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_CONF},         // EXCHANGE_PKEY_EVENT_NEXT_STATE
    },
    // EXCHANGE_PKEY_STATE_CHECK_SERVER_CERT
    {
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_CHECK_SERVER_CERT},     // EXCHANGE_PKEY_EVENT_SEND_RSA_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_CHECK_SERVER_CERT},     // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_CHECK_SERVER_CERT},     // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_CONF
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_CHECK_SERVER_CERT},     // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_TEST
        {Keys<&K::Action_LL_ExchangePKey_SendDisconnectReq_IvalidCert>,    EXCHANGE_PKEY_STATE_CHECK_SERVER_CERT},     // EXCHANGE_PKEY_EVENT_INVALID_CERT
        {Keys<&K::Action_LL_ExchangePKey_HandleDisconnectReq>,             EXCHANGE_PKEY_STATE_CHECK_SERVER_CERT},     // EXCHANGE_PKEY_EVENT_RECEIVE_DISCONNECT_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_CHECK_SERVER_CERT},     // EXCHANGE_PKEY_EVENT_INVALID_KEY
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_CHECK_SERVER_CERT},     // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_OK
        {Keys<&K::Action_LL_ExchangePKey_HandleTimeout>,                   EXCHANGE_PKEY_STATE_CHECK_SERVER_CERT},     // EXCHANGE_PKEY_EVENT_TIMEOUT
        {Keys<&K::Action_LL_ExchangePKey_SetHLEvent_Error>,                EXCHANGE_PKEY_STATE_END_ERROR},             // EXCHANGE_PKEY_EVENT_ERROR
        {Keys<&K::Action_LL_ExchangePKey_SendRSATest>,                     EXCHANGE_PKEY_STATE_SEND_RSA_TEST_CLIENT},  // EXCHANGE_PKEY_EVENT_NEXT_STATE
    },
    // EXCHANGE_PKEY_STATE_SEND_RSA_TEST_CLIENT
    {
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_TEST_CLIENT},  // EXCHANGE_PKEY_EVENT_SEND_RSA_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_TEST_CLIENT},  // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_TEST_CLIENT},  // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_CONF
        {Keys<&K::Action_LL_ExchangePKey_TestRSATest>,                     EXCHANGE_PKEY_STATE_SEND_RSA_TEST_CLIENT},  // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_TEST
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_TEST_CLIENT},  // EXCHANGE_PKEY_EVENT_INVALID_CERT
        {Keys<&K::Action_LL_ExchangePKey_HandleDisconnectReq>,             EXCHANGE_PKEY_STATE_SEND_RSA_TEST_CLIENT},  // EXCHANGE_PKEY_EVENT_RECEIVE_DISCONNECT_REQ
        {Keys<&K::Action_LL_ExchangePKey_SendDisconnectReq_IvalidKey>,     EXCHANGE_PKEY_STATE_SEND_RSA_TEST_CLIENT},  // EXCHANGE_PKEY_EVENT_INVALID_KEY
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_TEST_CLIENT},  // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_OK
        {Keys<&K::Action_LL_ExchangePKey_HandleTimeout>,                   EXCHANGE_PKEY_STATE_SEND_RSA_TEST_CLIENT},  // EXCHANGE_PKEY_EVENT_TIMEOUT
        {Keys<&K::Action_LL_ExchangePKey_SetHLEvent_Error>,                EXCHANGE_PKEY_STATE_END_ERROR},             // EXCHANGE_PKEY_EVENT_ERROR
        {Keys<&K::Action_LL_ExchangePKey_SendRSAOK>,                       EXCHANGE_PKEY_STATE_END_OK},                // EXCHANGE_PKEY_EVENT_NEXT_STATE
    },
    // EXCHANGE_PKEY_STATE_TEST_RSA_TEST_CLIENT
    {
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_TEST_RSA_TEST_CLIENT},  // EXCHANGE_PKEY_EVENT_SEND_RSA_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_TEST_RSA_TEST_CLIENT},  // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_TEST_RSA_TEST_CLIENT},  // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_CONF
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_TEST_RSA_TEST_CLIENT},  // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_TEST
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_TEST_RSA_TEST_CLIENT},  // EXCHANGE_PKEY_EVENT_INVALID_CERT
        {Keys<&K::Action_LL_ExchangePKey_HandleDisconnectReq>,             EXCHANGE_PKEY_STATE_TEST_RSA_TEST_CLIENT},  // EXCHANGE_PKEY_EVENT_RECEIVE_DISCONNECT_REQ
        {Keys<&K::Action_LL_ExchangePKey_SendDisconnectReq_IvalidKey>,     EXCHANGE_PKEY_STATE_TEST_RSA_TEST_CLIENT},  // EXCHANGE_PKEY_EVENT_INVALID_KEY
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_TEST_RSA_TEST_CLIENT},  // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_OK
        {Keys<&K::Action_LL_ExchangePKey_HandleTimeout>,                   EXCHANGE_PKEY_STATE_TEST_RSA_TEST_CLIENT},  // EXCHANGE_PKEY_EVENT_TIMEOUT
        {Keys<&K::Action_LL_ExchangePKey_SetHLEvent_Error>,                EXCHANGE_PKEY_STATE_END_ERROR},             // EXCHANGE_PKEY_EVENT_ERROR
        {Keys<&K::Action_LL_ExchangePKey_SendRSATest>,                     EXCHANGE_PKEY_STATE_SEND_RSA_TEST_SERVER},  // EXCHANGE_PKEY_EVENT_NEXT_STATE
    },
    // EXCHANGE_PKEY_STATE_SEND_RSA_TEST_SERVER
    {
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_TEST_SERVER},  // EXCHANGE_PKEY_EVENT_SEND_RSA_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_TEST_SERVER},  // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_TEST_SERVER},  // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_CONF
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_TEST_SERVER},  // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_TEST
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_TEST_SERVER},  // EXCHANGE_PKEY_EVENT_INVALID_CERT
        {Keys<&K::Action_LL_ExchangePKey_HandleDisconnectReq>,             EXCHANGE_PKEY_STATE_SEND_RSA_TEST_SERVER},  // EXCHANGE_PKEY_EVENT_RECEIVE_DISCONNECT_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_TEST_SERVER},  // EXCHANGE_PKEY_EVENT_INVALID_KEY
        {Keys<&K::Action_LL_ExchangePKey_SetNextState>,                    EXCHANGE_PKEY_STATE_END_OK},                // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_OK
        {Keys<&K::Action_LL_ExchangePKey_HandleTimeout>,                   EXCHANGE_PKEY_STATE_SEND_RSA_TEST_SERVER},  // EXCHANGE_PKEY_EVENT_TIMEOUT
        {Keys<&K::Action_LL_ExchangePKey_SetHLEvent_Error>,                EXCHANGE_PKEY_STATE_END_ERROR},             // EXCHANGE_PKEY_EVENT_ERROR
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_SEND_RSA_TEST_SERVER},  // EXCHANGE_PKEY_EVENT_NEXT_STATE
    },
    // EXCHANGE_PKEY_STATE_END_OK
    {
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_END_OK},                // EXCHANGE_PKEY_EVENT_SEND_RSA_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_END_OK},                // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_END_OK},                // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_CONF
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_END_OK},                // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_TEST
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_END_OK},                // EXCHANGE_PKEY_EVENT_INVALID_CERT
        {Keys<&K::Action_LL_ExchangePKey_HandleDisconnectReq>,             EXCHANGE_PKEY_STATE_END_OK},                // EXCHANGE_PKEY_EVENT_RECEIVE_DISCONNECT_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_END_OK},                // EXCHANGE_PKEY_EVENT_INVALID_KEY
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_END_OK},                // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_OK
        {Keys<&K::Action_LL_ExchangePKey_HandleTimeout>,                   EXCHANGE_PKEY_STATE_END_OK},                // EXCHANGE_PKEY_EVENT_TIMEOUT
        {Keys<&K::Action_LL_ExchangePKey_SetHLEvent_Error>,                EXCHANGE_PKEY_STATE_END_ERROR},             // EXCHANGE_PKEY_EVENT_ERROR
        {Keys<&K::Action_LL_ExchangePKey_SetHLEvent_OK>,                   EXCHANGE_PKEY_STATE_END_OK},                // EXCHANGE_PKEY_EVENT_NEXT_STATE
    },
    // EXCHANGE_PKEY_STATE_END_ERROR
    {
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_END_ERROR},             // EXCHANGE_PKEY_EVENT_SEND_RSA_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_END_ERROR},             // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_END_ERROR},             // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_CONF
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_END_ERROR},             // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_TEST
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_END_ERROR},             // EXCHANGE_PKEY_EVENT_INVALID_CERT
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_END_ERROR},             // EXCHANGE_PKEY_EVENT_RECEIVE_DISCONNECT_REQ
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_END_ERROR},             // EXCHANGE_PKEY_EVENT_INVALID_KEY
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_END_ERROR},             // EXCHANGE_PKEY_EVENT_RECEIVE_RSA_OK
        {Keys<&K::Action_LL_ExchangePKey_HandleTimeout>,                   EXCHANGE_PKEY_STATE_END_ERROR},             // EXCHANGE_PKEY_EVENT_TIMEOUT
        {Keys<&K::Action_LL_ExchangePKey_SetHLEvent_Error>,                EXCHANGE_PKEY_STATE_END_ERROR},             // EXCHANGE_PKEY_EVENT_ERROR
        {Keys<&K::Action_LL_ExchangePKey_Default>,                         EXCHANGE_PKEY_STATE_END_ERROR},             // EXCHANGE_PKEY_EVENT_NEXT_STATE
    },
};

// CreateSKey: 7 states by 11 events.
const YSSTransitionC YSSAutomatonTable::CreateSKey[7][11] = {
    // CREATE_SKEY_STATE_START
    {
        {Keys<&K::Action_LL_CreateSKey_SendStreamReq>,                     CREATE_SKEY_STATE_SEND_STREAM_REQ},         // CREATE_SKEY_EVENT_SEND_STREAM_REQ
        {Keys<&K::Action_LL_CreateSKey_CheckSeed>,                         CREATE_SKEY_STATE_START},                   // CREATE_SKEY_EVENT_RECEIVE_STREAM_REQ
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_START},                   // CREATE_SKEY_EVENT_RECEIVE_STREAM_CONF
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_START},                   // CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_START},                   // CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST_OK
        {Keys<&K::Action_LL_CreateSKey_SendDisconnectReq_IvalidSeed>,      CREATE_SKEY_STATE_START},                   // CREATE_SKEY_EVENT_INVALID_SEED
        {Keys<&K::Action_LL_CreateSKey_SendDisconnectReq_IvalidStreamKey>, CREATE_SKEY_STATE_START},                   // CREATE_SKEY_EVENT_INVALID_STREAM
        {Keys<&K::Action_LL_CreateSKey_HandleDisconnectReq>,               CREATE_SKEY_STATE_START},                   // CREATE_SKEY_EVENT_RECEIVE_DISCONNECT_REQ
        {Keys<&K::Action_LL_CreateSKey_HandleTimeout>,                     CREATE_SKEY_STATE_START},                   // CREATE_SKEY_EVENT_TIMEOUT
        {Keys<&K::Action_LL_CreateSKey_SetHLEvent_Error>,                  CREATE_SKEY_STATE_END_ERROR},               // CREATE_SKEY_EVENT_ERROR
        {Keys<&K::Action_LL_CreateSKey_SendStreamConf>,                    CREATE_SKEY_STATE_SEND_STREAM_CONF},        // CREATE_SKEY_EVENT_NEXT_STATE
    },
    // CREATE_SKEY_STATE_SEND_STREAM_REQ
    {
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_SEND_STREAM_REQ},         // CREATE_SKEY_EVENT_SEND_STREAM_REQ
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_SEND_STREAM_REQ},         // CREATE_SKEY_EVENT_RECEIVE_STREAM_REQ
        {Keys<&K::Action_LL_CreateSKey_CheckSeed>,                         CREATE_SKEY_STATE_SEND_STREAM_REQ},         // CREATE_SKEY_EVENT_RECEIVE_STREAM_CONF
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_SEND_STREAM_REQ},         // CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_SEND_STREAM_REQ},         // CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST_OK
        {Keys<&K::Action_LL_CreateSKey_SendDisconnectReq_IvalidSeed>,      CREATE_SKEY_STATE_SEND_STREAM_REQ},         // CREATE_SKEY_EVENT_INVALID_SEED
        {Keys<&K::Action_LL_CreateSKey_SendDisconnectReq_IvalidStreamKey>, CREATE_SKEY_STATE_SEND_STREAM_REQ},         // CREATE_SKEY_EVENT_INVALID_STREAM
        {Keys<&K::Action_LL_CreateSKey_HandleDisconnectReq>,               CREATE_SKEY_STATE_SEND_STREAM_REQ},         // CREATE_SKEY_EVENT_RECEIVE_DISCONNECT_REQ
        {Keys<&K::Action_LL_CreateSKey_HandleTimeout>,                     CREATE_SKEY_STATE_SEND_STREAM_REQ},         // CREATE_SKEY_EVENT_TIMEOUT
        {Keys<&K::Action_LL_CreateSKey_SetHLEvent_Error>,                  CREATE_SKEY_STATE_END_ERROR},               // CREATE_SKEY_EVENT_ERROR
        {Keys<&K::Action_LL_CreateSKey_CreateKeyAndSendStreamTest>,        CREATE_SKEY_STATE_SEND_STREAM_TEST_CLIENT}, // CREATE_SKEY_EVENT_NEXT_STATE
    },
    // CREATE_SKEY_STATE_SEND_STREAM_CONF
    {
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_SEND_STREAM_CONF},        // CREATE_SKEY_EVENT_SEND_STREAM_REQ
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_SEND_STREAM_CONF},        // CREATE_SKEY_EVENT_RECEIVE_STREAM_REQ
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_SEND_STREAM_CONF},        // CREATE_SKEY_EVENT_RECEIVE_STREAM_CONF
        {Keys<&K::Action_LL_CreateSKey_SendStreamTestServer>,              CREATE_SKEY_STATE_SEND_STREAM_TEST_SERVER}, // CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_SEND_STREAM_CONF},        // CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST_OK
        {Keys<&K::Action_LL_CreateSKey_SendDisconnectReq_IvalidSeed>,      CREATE_SKEY_STATE_SEND_STREAM_CONF},        // CREATE_SKEY_EVENT_INVALID_SEED
        {Keys<&K::Action_LL_CreateSKey_SendDisconnectReq_IvalidStreamKey>, CREATE_SKEY_STATE_SEND_STREAM_CONF},        // CREATE_SKEY_EVENT_INVALID_STREAM
        {Keys<&K::Action_LL_CreateSKey_HandleDisconnectReq>,               CREATE_SKEY_STATE_SEND_STREAM_CONF},        // CREATE_SKEY_EVENT_RECEIVE_DISCONNECT_REQ
        {Keys<&K::Action_LL_CreateSKey_HandleTimeout>,                     CREATE_SKEY_STATE_SEND_STREAM_CONF},        // CREATE_SKEY_EVENT_TIMEOUT
        {Keys<&K::Action_LL_CreateSKey_SetHLEvent_Error>,                  CREATE_SKEY_STATE_END_ERROR},               // CREATE_SKEY_EVENT_ERROR
        {Keys<&K::Action_LL_CreateSKey_CreateKeyAndMessage>,               CREATE_SKEY_STATE_SEND_STREAM_CONF},        // CREATE_SKEY_EVENT_NEXT_STATE
    },
    // CREATE_SKEY_STATE_SEND_STREAM_TEST_CLIENT
    {
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_SEND_STREAM_TEST_CLIENT}, // CREATE_SKEY_EVENT_SEND_STREAM_REQ
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_SEND_STREAM_TEST_CLIENT}, // CREATE_SKEY_EVENT_RECEIVE_STREAM_REQ
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_SEND_STREAM_TEST_CLIENT}, // CREATE_SKEY_EVENT_RECEIVE_STREAM_CONF
        {Keys<&K::Action_LL_CreateSKey_CheckStreamKey>,                    CREATE_SKEY_STATE_SEND_STREAM_TEST_CLIENT}, // CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST
        {Keys<&K::Action_LL_CreateSKey_SetNextState>,                      CREATE_SKEY_STATE_END_OK},                  // CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST_OK
        {Keys<&K::Action_LL_CreateSKey_SendDisconnectReq_IvalidSeed>,      CREATE_SKEY_STATE_SEND_STREAM_TEST_CLIENT}, // CREATE_SKEY_EVENT_INVALID_SEED
        {Keys<&K::Action_LL_CreateSKey_SendDisconnectReq_IvalidStreamKey>, CREATE_SKEY_STATE_SEND_STREAM_TEST_CLIENT}, // CREATE_SKEY_EVENT_INVALID_STREAM
        {Keys<&K::Action_LL_CreateSKey_HandleDisconnectReq>,               CREATE_SKEY_STATE_SEND_STREAM_TEST_CLIENT}, // CREATE_SKEY_EVENT_RECEIVE_DISCONNECT_REQ
        {Keys<&K::Action_LL_CreateSKey_HandleTimeout>,                     CREATE_SKEY_STATE_SEND_STREAM_TEST_CLIENT}, // CREATE_SKEY_EVENT_TIMEOUT
        {Keys<&K::Action_LL_CreateSKey_SetHLEvent_Error>,                  CREATE_SKEY_STATE_END_ERROR},               // CREATE_SKEY_EVENT_ERROR
        {Keys<&K::Action_LL_CreateSKey_SendStreamTestClient>,              CREATE_SKEY_STATE_SEND_STREAM_TEST_CLIENT}, // CREATE_SKEY_EVENT_NEXT_STATE
    },
    // CREATE_SKEY_STATE_SEND_STREAM_TEST_SERVER
    {
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_SEND_STREAM_TEST_SERVER}, // CREATE_SKEY_EVENT_SEND_STREAM_REQ
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_SEND_STREAM_TEST_SERVER}, // CREATE_SKEY_EVENT_RECEIVE_STREAM_REQ
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_SEND_STREAM_TEST_SERVER}, // CREATE_SKEY_EVENT_RECEIVE_STREAM_CONF
        {Keys<&K::Action_LL_CreateSKey_CheckStreamKey>,                    CREATE_SKEY_STATE_SEND_STREAM_TEST_SERVER}, // CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_SEND_STREAM_TEST_SERVER}, // CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST_OK
        {Keys<&K::Action_LL_CreateSKey_SendDisconnectReq_IvalidSeed>,      CREATE_SKEY_STATE_SEND_STREAM_TEST_SERVER}, // CREATE_SKEY_EVENT_INVALID_SEED
        {Keys<&K::Action_LL_CreateSKey_SendDisconnectReq_IvalidStreamKey>, CREATE_SKEY_STATE_SEND_STREAM_TEST_SERVER}, // CREATE_SKEY_EVENT_INVALID_STREAM
        {Keys<&K::Action_LL_CreateSKey_HandleDisconnectReq>,               CREATE_SKEY_STATE_SEND_STREAM_TEST_SERVER}, // CREATE_SKEY_EVENT_RECEIVE_DISCONNECT_REQ
        {Keys<&K::Action_LL_CreateSKey_HandleTimeout>,                     CREATE_SKEY_STATE_SEND_STREAM_TEST_SERVER}, // CREATE_SKEY_EVENT_TIMEOUT
        {Keys<&K::Action_LL_CreateSKey_SetHLEvent_Error>,                  CREATE_SKEY_STATE_END_ERROR},               // CREATE_SKEY_EVENT_ERROR
        {Keys<&K::Action_LL_CreateSKey_SendStreamTestOK>,                  CREATE_SKEY_STATE_END_OK},                  // CREATE_SKEY_EVENT_NEXT_STATE
    },
    // CREATE_SKEY_STATE_END_OK
    {
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_END_OK},                  // CREATE_SKEY_EVENT_SEND_STREAM_REQ
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_END_OK},                  // CREATE_SKEY_EVENT_RECEIVE_STREAM_REQ
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_END_OK},                  // CREATE_SKEY_EVENT_RECEIVE_STREAM_CONF
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_END_OK},                  // CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_END_OK},                  // CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST_OK
        {Keys<&K::Action_LL_CreateSKey_SendDisconnectReq_IvalidSeed>,      CREATE_SKEY_STATE_END_OK},                  // CREATE_SKEY_EVENT_INVALID_SEED
        {Keys<&K::Action_LL_CreateSKey_SendDisconnectReq_IvalidStreamKey>, CREATE_SKEY_STATE_END_OK},                  // CREATE_SKEY_EVENT_INVALID_STREAM
        {Keys<&K::Action_LL_CreateSKey_HandleDisconnectReq>,               CREATE_SKEY_STATE_END_OK},                  // CREATE_SKEY_EVENT_RECEIVE_DISCONNECT_REQ
        {Keys<&K::Action_LL_CreateSKey_HandleTimeout>,                     CREATE_SKEY_STATE_END_OK},                  // CREATE_SKEY_EVENT_TIMEOUT
        {Keys<&K::Action_LL_CreateSKey_SetHLEvent_Error>,                  CREATE_SKEY_STATE_END_ERROR},               // CREATE_SKEY_EVENT_ERROR
        {Keys<&K::Action_LL_CreateSKey_SetHLEvent_OK>,                     CREATE_SKEY_STATE_END_OK},                  // CREATE_SKEY_EVENT_NEXT_STATE
    },
    // CREATE_SKEY_STATE_END_ERROR
    {
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_END_ERROR},               // CREATE_SKEY_EVENT_SEND_STREAM_REQ
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_END_ERROR},               // CREATE_SKEY_EVENT_RECEIVE_STREAM_REQ
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_END_ERROR},               // CREATE_SKEY_EVENT_RECEIVE_STREAM_CONF
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_END_ERROR},               // CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_END_ERROR},               // CREATE_SKEY_EVENT_RECEIVE_STREAM_TEST_OK
        {Keys<&K::Action_LL_CreateSKey_SendDisconnectReq_IvalidSeed>,      CREATE_SKEY_STATE_END_ERROR},               // CREATE_SKEY_EVENT_INVALID_SEED
        {Keys<&K::Action_LL_CreateSKey_SendDisconnectReq_IvalidStreamKey>, CREATE_SKEY_STATE_END_ERROR},               // CREATE_SKEY_EVENT_INVALID_STREAM
        {Keys<&K::Action_LL_CreateSKey_HandleDisconnectReq>,               CREATE_SKEY_STATE_END_ERROR},               // CREATE_SKEY_EVENT_RECEIVE_DISCONNECT_REQ
        {Keys<&K::Action_LL_CreateSKey_HandleTimeout>,                     CREATE_SKEY_STATE_END_ERROR},               // CREATE_SKEY_EVENT_TIMEOUT
        {Keys<&K::Action_LL_CreateSKey_SetHLEvent_Error>,                  CREATE_SKEY_STATE_END_ERROR},               // CREATE_SKEY_EVENT_ERROR
        {Keys<&K::Action_LL_CreateSKey_Default>,                           CREATE_SKEY_STATE_END_ERROR},               // CREATE_SKEY_EVENT_NEXT_STATE
    },
};
