/*
 * Builds and reads the answer record of an operation call. The response travels as an opaque
 * encoding inside an octet field, so it can be decoded from the stored field or straight from a
 * receive buffer.
 */
#include "net/client/OapAnswerEnvelopeC.h"

#include "net/client/OapOctets.h"

OapAnswerEnvelopeC::OapAnswerEnvelopeC(uint32_t transactionId, uint16_t status) {
    transactionId_.Set(transactionId);
    status_.Set(status);
    // The order of these calls is the wire order.
    AddField(&transactionId_);
    AddField(&status_);
    AddField(&response_);
}

bool OapAnswerEnvelopeC::SetResponse(const YMsgClass& response) {
    // Fewer than three fields means that one could not be added, and the record would be encoded
    // incomplete.
    return FieldCount() == 3 && response_.SetEncoding(response);
}

bool OapAnswerEnvelopeC::GetResponse(YMsgClass& response) const { return DecodeCarried(response_, response); }

bool OapAnswerEnvelopeC::DecodeWithResponse(const void* buf, int len, YMsgClass& response) {
    const int id = static_cast<int>(transactionId_.WideSize());
    // The id takes 4 bytes and the status 2, so the carried response with its length starts at
    // offset 6.
    const int header = id + static_cast<int>(status_.WideSize());
    if (buf == nullptr || len < header) return false;
    const auto* p = static_cast<const unsigned char*>(buf);
    const unsigned char* carried = nullptr;
    unsigned length = 0;
    return transactionId_.Decode(p, len) && status_.Decode(p + id, len - id) &&
           response_.View(p + header, len - header, &carried, &length) && DecodeWhole(carried, length, response);
}
