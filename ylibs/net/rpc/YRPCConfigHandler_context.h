#pragma once

#include <cstdint>

#include "foundation/EventClass.h"
#include "net/rpc/YRPCCommandHandlerC.h"
#include "net/rpc/YRPCConfigThreadC.h"

// The handler of object 255: takes the peer's configuration call, owns the
// thread that makes the own one, and releases the engine's callers once a
// configuration has been received (or the own attempt has failed).
class YRPCConfigHandler_context : public YRPCCommandHandlerC {
public:
    // The configuration thread is created, not started.
    explicit YRPCConfigHandler_context(YRPCClass* engine);
    ~YRPCConfigHandler_context() override;

    int GetObjectId() override { return 255; }
    // The peer's configuration call; the method id is not looked at.
    bool Execute(uint8_t transactionId, uint8_t methodId, const BinaryBufferC& parameters) override;

    void StartConfiguration();
    bool UseConfirmations() const { return thread_.UseConfirmations(); }
    // Set once, and never cleared.
    EventClass& ConfigurationReceived() { return configurationReceived_; }

private:
    EventClass configurationReceived_;
    YRPCConfigThreadC thread_;
};
