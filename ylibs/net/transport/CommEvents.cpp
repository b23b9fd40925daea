/*
 * Names CH_ codes for traces by using the code as an index, so kNames must follow the enum's
 * order.
 */
#include "net/transport/CommEvents.h"

const char* ChannelEventName(int code) {
    static const char* const kNames[] = {"CH_NONE",   "CH_DATA_IND", "CH_DATA_CONF", "CH_OPENED",
                                         "CH_CLOSED", "CH_EOT",      "CH_CUSTOM"};
    if (code < 0 || code >= static_cast<int>(sizeof kNames / sizeof kNames[0])) return "unknown";
    return kNames[code];
}
