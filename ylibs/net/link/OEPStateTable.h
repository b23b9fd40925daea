#pragma once

#include <cstdint>

// States, events, error codes and actions of the OEP link's state machine,
// and its table: for every event and state the action and the next state.

enum OEPStateE : uint32_t {
    OEP_IDLE_S,
    OEP_YSS_IDLE_S,
    OEP_YSS_CONNECTING_S,
    OEP_CONFIG_IND_RECEIVED_S,
    OEP_BAD_CONFIG_IND_RECEIVED_S,
    OEP_CONFIGURING_S,
    OEP_ONLINE_S,
    OEP_STATE_COUNT
};

enum OEPEventE : uint32_t {
    OEP_CMD_CONNECT_E,
    OEP_CMD_OPEN_CHANNEL_E,
    OEP_CMD_LISTEN_E,
    OEP_CMD_CLOSE_CHANNEL_E,
    OEP_CMD_SEND_E,
    OEP_RECEIVE_RESP_E,
    OEP_CONNECT_REQ_E,
    OEP_CONNECT_CONF_E,
    OEP_CLOSE_REQ_E,
    OEP_DATA_FRAME_E,
    OEP_DATA_CONF_E,
    OEP_CONFIG_IND_E,
    OEP_CONFIG_IND_BAD_E,
    OEP_CONFIG_IND_REJECTED_E,
    OEP_CH_OPENED_E,
    OEP_CH_DATA_CONF_E,
    OEP_CH_CLOSED_E,
    OEP_STOP_REQ_E,
    OEP_ANSWER_TIMEOUT_E,
    OEP_INACTIV_TIMEOUT_E,
    OEP_CHANNEL_ERROR_E,
    OEP_PROTOCOL_ERROR_E,
    OEP_CONFIGURED_E,
    OEP_RECONNECT_CHANNEL_E,
    OEP_KEEPALIVE_REQ_E,
    OEP_KEEPALIVE_CONF_E,
    OEP_KEEPALIVE_TIMEOUT_E,
    OEP_CONNECT_REQ_TIMEOUT_E,
    OEP_EVENT_COUNT
};

enum OEPErrorE : uint32_t {
    OEP_ERR_NONE,
    OEP_ERR_INACTIVITY_TIMEOUT,
    OEP_ERR_ANSWER_TIMEOUT,
    OEP_ERR_INVALID_FRAME,
    OEP_ERR_LINK_DOWN,
    OEP_ERR_USER_REQUEST,
    OEP_ERR_WRONG_OPTIONS,
    OEP_ERR_OPTIONS_REJECTED,
    OEP_ERR_UNEXPECTED_FRAME,
    OEP_ERR_YSS,
    OEP_ERR_YSS_INVALID_OPTIONS,
    OEP_ERR_YSS_INVALID_CERTIFICATE,
    OEP_ERR_YSS_INVALID_RSA_KEY,
    OEP_ERR_YSS_INVALID_SEED,
    OEP_ERR_YSS_INVALID_STREAM_KEY,
    OEP_ERR_YSS_INVALID_CRC,
    OEP_ERR_YSS_CONNECT_ERROR,
    OEP_ERR_YSS_NOT_CONNECTED,
    OEP_ERR_YSS_COMMUNICATION_ERROR,
    OEP_ERR_KEEPALIVE_TIMEOUT,
    OEP_ERR_COUNT
};

// The actions of the table; each is a member operation of OEPLinkC.
enum class OEPActionE : uint8_t {
    IgnoreEvent,
    StopRequest,
    StartConfig,
    AnswerConfig,
    QuickConfigInd,
    RefuseConfig,
    RefuseConfigAndClose,
    LinkUp,
    OpenLowerChannel,
    SecureChannelError,
    OpenChannelRequest,
    OpenInIdle,
    ConnectRequest,
    ListenRequest,
    ConnectReqTimeout,
    ConnectConfirmation,
    ReconnectChannel,
    CloseChannelRequest,
    CloseChannelInIdle,
    OEPChannelClosed,
    SendRequest,
    IgnoreSend,
    ReceiveData,
    HandleReceiveResponse,
    IgnoreReceiveResponse,
    DataConfirmation,
    WriteQueueOn,
    AnswerTimerExpired,
    ConfigAnswerTimeout,
    InactivityTimeout,
    KeepAliveTimeout,
    SendKeepAliveConf,
    KeepAliveConfirmation,
    UnexpectedFrame,
    LinkDown,
    Count
};

struct OEPTransitionC {
    OEPActionE action;
    uint32_t next;
};

// Indexed [event][state], as the table is read: one row per event.
extern const OEPTransitionC kOEPStateTable[OEP_EVENT_COUNT][OEP_STATE_COUNT];

// "Error:variable out of range" for any number outside the list.
const char* OEPStateName(uint32_t state);
const char* OEPEventName(uint32_t event);
const char* OEPErrorName(uint32_t code);
const char* OEPActionName(OEPActionE action);
