#pragma once

#include "net/client/OapResultRespC.h"
#include "net/client/YMsgNamedValueC.h"

// The response of the row request: result byte, message, then one row as a
// sparse array of values indexed by column number.
class OapRowRespC : public OapResultRespC {
public:
    OapRowRespC(uint8_t result = 0, const StringC& message = StringC());

    YMsgValueArrayC& Row() { return row_; }
    const YMsgValueArrayC& Row() const { return row_; }

private:
    YMsgValueArrayC row_;
};
