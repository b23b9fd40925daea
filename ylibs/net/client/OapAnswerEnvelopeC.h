#pragma once

#include <cstdint>

#include "foundation/YMsgOctetStringClass.h"
#include "foundation/YMsgStructClass.h"
#include "foundation/YMsgUInt16Class.h"
#include "foundation/YMsgUInt32Class.h"

// The answer record of an OAP operation call: the transaction id (u32), the
// status (u16, 0 = processed), both in network order, then the response
// structure's encoding with a 16-bit little-endian length.
class OapAnswerEnvelopeC : public YMsgStructClass {
public:
    explicit OapAnswerEnvelopeC(uint32_t transactionId = 0, uint16_t status = 0);

    uint32_t GetTransactionId() const { return transactionId_.Get(); }
    uint16_t GetStatus() const { return status_.Get(); }
    // False when the response does not encode.
    bool SetResponse(const YMsgClass& response);
    // Decodes the carried bytes into response; true only when they decode whole.
    bool GetResponse(YMsgClass& response) const;
    // Decodes an answer record and its response straight from buf: the
    // envelope keeps no copy of the response. True only when the envelope
    // decodes and the response fills its carried bytes exactly.
    bool DecodeWithResponse(const void* buf, int len, YMsgClass& response);

private:
    YMsgUInt32Class transactionId_;
    YMsgUInt16Class status_;
    YMsgOctetStringClass response_;
};
