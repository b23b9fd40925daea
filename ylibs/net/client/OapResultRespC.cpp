/*
 * Base of the operation responses: result and message come first, derived fields after them.
 */
#include "net/client/OapResultRespC.h"

OapResultRespC::OapResultRespC(uint8_t result, const StringC& message) {
    result_.Set(result);
    message_.Set(message);
    AddOwnField(&result_);
    AddOwnField(&message_);
}

bool OapResultRespC::AddOwnField(YMsgClass* field) {
    // Counted even if AddField fails; the mismatch with FieldCount is what IsComplete detects.
    ++fields_;
    return AddField(field);
}
