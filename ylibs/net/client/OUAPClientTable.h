#pragma once

#include <cstdint>

// States, events and actions of the login client's state machine, and its
// table: for every event and state the action and the next state.

enum OUAPClientStateE : uint32_t {
    OUAPC_INITIAL_S,
    OUAPC_ACCESS_REQ_SENT_S,
    OUAPC_AUTH_REQ_SENT_S,
    OUAPC_AUTHENTICATED_S,
    OUAPC_STATE_COUNT
};

enum OUAPClientEventE : uint32_t {
    CHANNEL_OPENED,
    ACCESS_CONF_OK_E,
    ACCESS_CONF_ERROR_E,
    AUTH_CONF_OK_E,
    AUTH_CONF_ERROR_E,
    CHANNEL_CLOSED_E,
    STOP_REQ_E,
    RESPONSE_TIMEOUT_E,
    PROTOCOL_ERROR_E,
    CHANNEL_ERR_E,
    REJECTED_AUTH_E,
    OUAPC_EVENT_COUNT
};

// The actions of the table; each is a member operation of OUAPClientC.
enum class OUAPActionE : uint8_t {
    Ignore,
    SendAccessRequest,
    AnswerChallenge,
    ReportTimeout,
    ReportFailure,
    StopClient,
    ReportRejected,
    ReportChannelError,
    ReportRefusal,
    ReportLoggedIn,
};

// Next state "stay": the state does not change.
constexpr uint32_t OUAPC_STAY = OUAPC_STATE_COUNT;

struct OUAPTransitionC {
    OUAPActionE action;
    uint32_t next;
};

// The cell for (state, event); both must be in range.
const OUAPTransitionC& OUAPClientTransition(uint32_t state, uint32_t event);

// "UNKNOWN" out of range.
const char* OUAPClientStateName(uint32_t state);
const char* OUAPClientEventName(uint32_t event);
