#pragma once

#include <cstdint>

#include "foundation/YMsgStructClass.h"
#include "foundation/YMsgUInt8Class.h"

// Base of the six frames: the code byte and the transaction id, then the
// fields each frame adds. Frames carry no length: the fields delimit them.
class YRPCFrameC : public YMsgStructClass {
public:
    ~YRPCFrameC() override;

    uint8_t GetCode() const { return code.Get(); }
    uint8_t GetTransactionId() const { return transactionId.Get(); }
    void SetTransactionId(uint8_t id) { transactionId.Set(id); }

    YMsgUInt8Class code;
    YMsgUInt8Class transactionId;

protected:
    explicit YRPCFrameC(uint8_t frameCode);
};
