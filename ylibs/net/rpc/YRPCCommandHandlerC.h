#pragma once

#include <atomic>
#include <cstdint>

#include "net/rpc/PluginC.h"

class BinaryBufferC;
class YRPCClass;

// Base of the callee's command handlers: one object id, whose calls run on
// the engine's handler threads. A handler that sends results uses the
// engine's SendCallResp and watches the call's cancel event.
class YRPCCommandHandlerC : public PluginC {
public:
    YRPCCommandHandlerC();
    ~YRPCCommandHandlerC() override;

    const char* GetName() override;
    // The object id (0 to 255) under which the handler is registered.
    virtual int GetObjectId() = 0;
    // Runs one call; the engine sends COMMAND_FIN_IND when it returns.
    virtual bool Execute(uint8_t transactionId, uint8_t methodId, const BinaryBufferC& parameters) = 0;

    // The engine it is registered with; null while unregistered.
    YRPCClass* GetEngine() const { return engine_; }
    void SetEngine(YRPCClass* engine) { engine_ = engine; }

private:
    std::atomic<YRPCClass*> engine_{nullptr};
};
