#pragma once

#include <cstdint>

#include "net/rpc/YRPCCommandHandlerC.h"

class PeerOapServiceC;

// One object of the database service (0 authentication, 1 transactions, 3
// the parameter database); its calls run in the service.
class PeerOapHandlerC : public YRPCCommandHandlerC {
public:
    PeerOapHandlerC(int object, PeerOapServiceC& service) : object_(object), service_(service) {}

    int GetObjectId() override { return object_; }
    bool Execute(uint8_t transactionId, uint8_t methodId, const BinaryBufferC& parameters) override;

private:
    const int object_;
    PeerOapServiceC& service_;
};
