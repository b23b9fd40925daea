/*
 * Wraps a request's encoding behind the client's transaction id, the counterpart of the answer
 * record.
 */
#include "net/client/OapRequestEnvelopeC.h"

#include "net/client/OapOctets.h"

OapRequestEnvelopeC::OapRequestEnvelopeC(uint32_t transactionId) {
    transactionId_.Set(transactionId);
    AddField(&transactionId_);
    AddField(&request_);
}

bool OapRequestEnvelopeC::SetRequest(const YMsgClass& request) {
    // With a field missing the envelope would encode incomplete, so it takes no request.
    return FieldCount() == 2 && request_.SetEncoding(request);
}

bool OapRequestEnvelopeC::GetRequest(YMsgClass& request) const { return DecodeCarried(request_, request); }
