#pragma once

#include <cstdint>

// Events a channel queues for its user.
enum : uint32_t {
    CH_NONE = 0,
    CH_DATA_IND = 1,
    CH_DATA_CONF = 2,
    CH_OPENED = 3,
    CH_CLOSED = 4,
    CH_EOT = 5,
    CH_CUSTOM = 6,
};

// Connection events a transport reports to its owner.
enum : uint32_t {
    COMM_NONE = 0,
    COMM_CONNECT = 1,
    COMM_DISCONECTED = 2,
    COMM_CALL_IND = 3,
};

// Worker commands queued by the asynchronous transport base, and the
// pending-operation codes of the blocking call helper.
enum : uint32_t {
    COMM_CMD_CONNECT = 0,
    COMM_CMD_LISTEN = 1,
    COMM_CMD_DISCONNECT = 2,
    COMM_CMD_CLOSE = 3,
    COMM_CMD_REJECT = 6,
};

// Name of a CH_ code; "unknown" out of range.
const char* ChannelEventName(int code);
