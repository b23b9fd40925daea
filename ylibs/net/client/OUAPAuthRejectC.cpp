/*
 * Lays out the client's reject, which has one message type for both forms, so the flag changes
 * only the width of the reason.
 */
#include "net/client/OUAPAuthRejectC.h"

OUAPAuthRejectC::OUAPAuthRejectC(bool extended) : OUAPMessageC(OUAP_AUTH_REJECT), extended_(extended) {
    AddField(&challenge1_);
    AddField(&challenge2_);
    if (extended_) {
        AddField(&error32_);
    } else {
        AddField(&reason8_);
    }
    // Nothing here fills this field, but it still belongs to the layout.
    AddField(&data_);
}

void OUAPAuthRejectC::SetChallenges(uint32_t challenge1, uint32_t challenge2) {
    challenge1_.Set(challenge1);
    challenge2_.Set(challenge2);
}

uint32_t OUAPAuthRejectC::Reason() const { return extended_ ? error32_.Get() : reason8_.Get(); }

void OUAPAuthRejectC::SetReason(uint32_t reason) {
    error32_.Set(reason);
    reason8_.Set(static_cast<uint8_t>(reason));
}
