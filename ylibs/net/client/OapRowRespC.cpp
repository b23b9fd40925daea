#include "net/client/OapRowRespC.h"

OapRowRespC::OapRowRespC(uint8_t result, const StringC& message) : OapResultRespC(result, message) {
    AddOwnField(&row_);
    row_.SetDecodeReplaces(true);  // a decoded row holds only its own columns
}
