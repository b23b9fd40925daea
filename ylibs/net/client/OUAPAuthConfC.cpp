/*
 * Lays out an authentication confirmation, where the form chosen at construction decides both the
 * message type and which result field takes part in coding.
 */
#include "net/client/OUAPAuthConfC.h"

OUAPAuthConfC::OUAPAuthConfC(bool extended)
    : OUAPMessageC(extended ? OUAP_AUTH_CONF_EX : OUAP_AUTH_CONF), extended_(extended) {
    AddField(&word1_);
    AddField(&word2_);
    if (extended_) {
        AddField(&result32_);
    } else {
        AddField(&result8_);
    }
    AddField(&data_);
}

// Reads the field that was added; the other one is never filled by decoding.
uint32_t OUAPAuthConfC::Result() const { return extended_ ? result32_.Get() : result8_.Get(); }

void OUAPAuthConfC::SetResult(uint32_t result) {
    result32_.Set(result);
    result8_.Set(static_cast<uint8_t>(result));
}

void OUAPAuthConfC::SetWords(uint32_t word1, uint32_t word2) {
    word1_.Set(word1);
    word2_.Set(word2);
}
