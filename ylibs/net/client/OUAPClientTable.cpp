/*
 * Holds the login state machine as one constant table, plus the name lists for its states and
 * events. A login that succeeds walks CHANNEL_OPENED, ACCESS_CONF_OK_E and AUTH_CONF_OK_E, moving
 * one column to the right each time until OUAPC_AUTHENTICATED_S. A lookup only returns a cell;
 * running its action and storing its next state is left to the caller. Nothing here changes at run
 * time, so lookups share no mutable state.
 */
#include "net/client/OUAPClientTable.h"

namespace {

const char kUnknown[] = "UNKNOWN";

// Indexed by the state's value, so the order must follow OUAPClientStateE. A state added there
// without a name here would leave a null pointer in the last slot.
const char* const kStateNames[OUAPC_STATE_COUNT] = {
    "OUAPC_INITIAL_S",
    "OUAPC_ACCESS_REQ_SENT_S",
    "OUAPC_AUTH_REQ_SENT_S",
    "OUAPC_AUTHENTICATED_S",
};

// Same rule as for the states: the position is the value in OUAPClientEventE.
const char* const kEventNames[OUAPC_EVENT_COUNT] = {
    "CHANNEL_OPENED",
    "ACCESS_CONF_OK_E",
    "ACCESS_CONF_ERROR_E",
    "AUTH_CONF_OK_E",
    "AUTH_CONF_ERROR_E",
    "CHANNEL_CLOSED_E",
    "STOP_REQ_E",
    "RESPONSE_TIMEOUT_E",
    "PROTOCOL_ERROR_E",
    "CHANNEL_ERR_E",
    "REJECTED_AUTH_E",
};

using A = OUAPActionE;
// Equals OUAPC_STATE_COUNT, one past the last column, so it must be tested for and not stored as
// the state or used as an index.
constexpr uint32_t STAY = OUAPC_STAY;
constexpr uint32_t INITIAL = OUAPC_INITIAL_S;
constexpr uint32_t ACCESS_SENT = OUAPC_ACCESS_REQ_SENT_S;
constexpr uint32_t AUTH_SENT = OUAPC_AUTH_REQ_SENT_S;
constexpr uint32_t AUTHENTICATED = OUAPC_AUTHENTICATED_S;

// Rows: events; columns: OUAPC_INITIAL_S, OUAPC_ACCESS_REQ_SENT_S,
// OUAPC_AUTH_REQ_SENT_S, OUAPC_AUTHENTICATED_S.
const OUAPTransitionC kTable[OUAPC_EVENT_COUNT][OUAPC_STATE_COUNT] = {
    // CHANNEL_OPENED
    {{A::SendAccessRequest, ACCESS_SENT}, {A::Ignore, STAY}, {A::Ignore, STAY}, {A::Ignore, STAY}},
    // ACCESS_CONF_OK_E
    {{A::Ignore, STAY}, {A::AnswerChallenge, AUTH_SENT}, {A::Ignore, STAY}, {A::Ignore, STAY}},
    // ACCESS_CONF_ERROR_E
    {{A::Ignore, STAY}, {A::ReportRefusal, INITIAL}, {A::Ignore, STAY}, {A::Ignore, STAY}},
    // AUTH_CONF_OK_E
    {{A::Ignore, STAY}, {A::ReportFailure, INITIAL}, {A::ReportLoggedIn, AUTHENTICATED}, {A::Ignore, STAY}},
    // AUTH_CONF_ERROR_E
    {{A::Ignore, STAY}, {A::ReportFailure, INITIAL}, {A::ReportRefusal, INITIAL}, {A::Ignore, STAY}},
    // CHANNEL_CLOSED_E
    {{A::ReportTimeout, STAY}, {A::ReportFailure, INITIAL}, {A::ReportFailure, STAY}, {A::ReportFailure, INITIAL}},
    // STOP_REQ_E
    {{A::StopClient, STAY}, {A::StopClient, INITIAL}, {A::StopClient, INITIAL}, {A::StopClient, INITIAL}},
    // RESPONSE_TIMEOUT_E
    {{A::ReportTimeout, STAY}, {A::ReportTimeout, INITIAL}, {A::ReportTimeout, INITIAL}, {A::Ignore, STAY}},
    // PROTOCOL_ERROR_E
    {{A::Ignore, STAY}, {A::ReportFailure, INITIAL}, {A::Ignore, STAY}, {A::Ignore, STAY}},
    // CHANNEL_ERR_E
    {{A::Ignore, STAY}, {A::ReportChannelError, INITIAL}, {A::ReportChannelError, INITIAL},
     {A::ReportChannelError, INITIAL}},
    // REJECTED_AUTH_E
    {{A::Ignore, STAY}, {A::ReportFailure, INITIAL}, {A::ReportRejected, INITIAL}, {A::ReportFailure, INITIAL}},
};

}  // namespace

// The event picks the row and the state the column, the reverse of the parameter order. For
// example, AUTH_CONF_OK_E in OUAPC_ACCESS_REQ_SENT_S gives ReportFailure and OUAPC_INITIAL_S,
// because that answer came before the challenge was handled.
const OUAPTransitionC& OUAPClientTransition(uint32_t state, uint32_t event) { return kTable[event][state]; }

const char* OUAPClientStateName(uint32_t state) { return state < OUAPC_STATE_COUNT ? kStateNames[state] : kUnknown; }

const char* OUAPClientEventName(uint32_t event) { return event < OUAPC_EVENT_COUNT ? kEventNames[event] : kUnknown; }
