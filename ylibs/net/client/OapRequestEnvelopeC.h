#pragma once

#include <cstdint>

#include "foundation/YMsgOctetStringClass.h"
#include "foundation/YMsgStructClass.h"
#include "foundation/YMsgUInt32Class.h"

// The parameters of an OAP operation call: the client's transaction id (u32,
// network order), then the request structure's encoding with a 16-bit
// little-endian length.
class OapRequestEnvelopeC : public YMsgStructClass {
public:
    explicit OapRequestEnvelopeC(uint32_t transactionId = 0);

    uint32_t GetTransactionId() const { return transactionId_.Get(); }
    // False when the request does not encode.
    bool SetRequest(const YMsgClass& request);
    // Decodes the carried bytes into request.
    bool GetRequest(YMsgClass& request) const;

private:
    YMsgUInt32Class transactionId_;
    YMsgOctetStringClass request_;
};
