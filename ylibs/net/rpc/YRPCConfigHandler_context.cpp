/*
 * Passes the peer's configuration to the configuration thread, then signals whoever waits for it.
 */
#include "net/rpc/YRPCConfigHandler_context.h"

#include "foundation/Trace.h"

YRPCConfigHandler_context::YRPCConfigHandler_context(YRPCClass* engine) : thread_(engine, this) {}

// thread_ is declared last and so destroyed first: its thread is joined while the event it posts
// still exists.
YRPCConfigHandler_context::~YRPCConfigHandler_context() = default;

bool YRPCConfigHandler_context::Execute(uint8_t, uint8_t, const BinaryBufferC& parameters) {
    thread_.Receive(parameters);
    DebugPrintLevel(0, "YRPCConfigHandler_context:Execute configuration received\n");
    // Posted after Receive, so a woken waiter finds the configuration already stored.
    configurationReceived_.Post();
    return true;
}

void YRPCConfigHandler_context::StartConfiguration() {
    if (!thread_.Start()) WarnUnless(false, "ERROR YRPCClass::Connect start failed\n");
}
