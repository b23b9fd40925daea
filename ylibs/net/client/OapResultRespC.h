#pragma once

#include <cstdint>

#include "foundation/YMsgStringClass.h"
#include "foundation/YMsgStructClass.h"
#include "foundation/YMsgUInt8Class.h"

// The response of an OAP parameter-database operation: a result byte (1 =
// success) and the server's message.
class OapResultRespC : public YMsgStructClass {
public:
    static constexpr uint8_t kSuccess = 1;

    OapResultRespC(uint8_t result = 0, const StringC& message = StringC());

    uint8_t GetResult() const { return result_.Get(); }
    const StringC& GetMessage() const { return message_.Get(); }
    // False when a field could not be added (no memory).
    bool IsComplete() const { return FieldCount() == fields_; }

protected:
    // For derived responses: their fields follow these two.
    bool AddOwnField(YMsgClass* field);

private:
    YMsgUInt8Class result_;
    YMsgStringClass message_;
    int fields_ = 0;
};
