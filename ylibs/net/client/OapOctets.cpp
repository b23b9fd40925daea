#include "net/client/OapOctets.h"

bool StoreEncoding(YMsgArrayClass& octets, const YMsgClass& value) {
    const uint64_t size = value.WideSize();
    if (size > YMsgClass::kMaxSize) return false;
    const unsigned char* bytes = value.Message();
    if (size > 0 && bytes == nullptr) return false;
    return octets.SetData(bytes, static_cast<unsigned>(size));
}

bool DecodeCarried(const YMsgArrayClass& octets, YMsgClass& value) {
    const unsigned char* bytes = nullptr;
    unsigned length = 0;
    octets.GetData(&bytes, &length);
    return value.Decode(bytes, static_cast<int>(length)) && value.WideSize() == length;
}
