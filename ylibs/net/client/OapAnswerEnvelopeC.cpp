#include "net/client/OapAnswerEnvelopeC.h"

#include "net/client/OapOctets.h"

OapAnswerEnvelopeC::OapAnswerEnvelopeC(uint32_t transactionId, uint16_t status) {
    transactionId_.Set(transactionId);
    status_.Set(status);
    AddField(&transactionId_);
    AddField(&status_);
    AddField(&response_);
}

bool OapAnswerEnvelopeC::SetResponse(const YMsgClass& response) {
    return FieldCount() == 3 && response_.SetEncoding(response);
}

bool OapAnswerEnvelopeC::GetResponse(YMsgClass& response) const { return DecodeCarried(response_, response); }
