/*
 * Lays out an access confirmation: the constructor's flag picks the message type and result width,
 * and the AddField order is the field order on the wire.
 */
#include "net/client/OUAPAccessConfC.h"

OUAPAccessConfC::OUAPAccessConfC(bool extended)
    : OUAPMessageC(extended ? OUAP_ACCESS_CONF_EX : OUAP_ACCESS_CONF), extended_(extended) {
    if (extended_) {
        AddField(&result32_);
    } else {
        AddField(&result8_);
    }
    AddField(&method_);
    AddField(&variant_);
    AddField(&challenge1_);
    AddField(&challenge2_);
}

uint32_t OUAPAccessConfC::Result() const { return extended_ ? result32_.Get() : result8_.Get(); }

void OUAPAccessConfC::SetResult(uint32_t result) {
    // Both widths are set, so Result agrees with whichever field was added; 0x105 reads back as 5
    // in the short form.
    result32_.Set(result);
    result8_.Set(static_cast<uint8_t>(result));
}

void OUAPAccessConfC::SetChallenges(uint32_t challenge1, uint32_t challenge2) {
    challenge1_.Set(challenge1);
    challenge2_.Set(challenge2);
}
