#pragma once

#include <cstdint>

#include "net/client/OUAPMessageC.h"

// OUAP_ACCESS_REQ: the client asks for access naming the user.
// Layout: type, user (text8), first text (text8), second text (text8), word (u32, 1).
class OUAPAccessReqC : public OUAPMessageC {
public:
    OUAPAccessReqC();

    // False when a text is longer than 255 bytes; the message then does not encode.
    bool Set(const StringC& user, const StringC& firstText, const StringC& secondText);

    StringC User() const { return Text(user_); }
    StringC FirstText() const { return Text(firstText_); }
    StringC SecondText() const { return Text(secondText_); }
    uint32_t Word() const { return word_.Get(); }

private:
    YMsgShortOctetStringClass user_;
    YMsgShortOctetStringClass firstText_;
    YMsgShortOctetStringClass secondText_;
    YMsgUInt32Class word_;
};
