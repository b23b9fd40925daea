/*
 * Lays out the client's answer to a challenge: the two challenge words, then the password or
 * digest bytes, in AddField order.
 */
#include "net/client/OUAPAuthReqC.h"

OUAPAuthReqC::OUAPAuthReqC() : OUAPMessageC(OUAP_AUTH_REQ) {
    AddField(&challenge1_);
    AddField(&challenge2_);
    AddField(&response_);
}

void OUAPAuthReqC::SetChallenges(uint32_t challenge1, uint32_t challenge2) {
    challenge1_.Set(challenge1);
    challenge2_.Set(challenge2);
}

bool OUAPAuthReqC::SetResponse(const void* data, uint32_t length) { return SetText(response_, data, length); }
