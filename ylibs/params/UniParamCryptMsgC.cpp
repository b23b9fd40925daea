/*
 * Pairs a value text with its checksum as two message fields, registered in the constructor with
 * the text first.
 */
#include "params/UniParamCryptMsgC.h"

#include <string>

UniParamCryptMsgC::UniParamCryptMsgC() {
    AddField(&text_);
    AddField(&checksum_);
}

bool UniParamCryptMsgC::Set(const StringC& text, uint32_t checksum) {
    checksum_.Set(checksum);
    return text_.SetData(text.CStr(), static_cast<unsigned>(text.Length()));
}

StringC UniParamCryptMsgC::GetText() const {
    const unsigned char* data = nullptr;
    unsigned length = 0;
    text_.GetData(&data, &length);
    if (data == nullptr) return StringC("");
    // The field's bytes have no terminator, so they are copied by length to gain one.
    std::string text(reinterpret_cast<const char*>(data), length);
    return StringC(text.c_str());
}
