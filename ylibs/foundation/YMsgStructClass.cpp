/*
 * Chains the fields a caller has added into one encoding and decodes them in the order they were
 * added. Encode writes them into one buffer, advancing by each field's WideSize, and both decoders
 * move on by the same measure after a field succeeds. Decode handles a message in one call;
 * DecodeFrom remembers the field and offset where it stopped, so it can be called again as the
 * input grows.
 */
#include "foundation/YMsgStructClass.h"

#include <algorithm>
#include <climits>

#include "foundation/BinaryBufferC.h"
#include "foundation/Trace.h"
#include "foundation/YBufferC.h"

bool YMsgStructClass::AddField(YMsgClass* field) {
    if (field == nullptr) return false;
    YMsgClass** slot = fields_.At(fields_.Count(), true);
    if (slot == nullptr) return false;
    *slot = field;
    return true;
}

YMsgClass* YMsgStructClass::Field(int i) const { return *fields_.At(i); }

uint64_t YMsgStructClass::WideSize() const {
    uint64_t size = 0;
    for (int i = 0; i < FieldCount(); ++i) size += Field(i)->WideSize();
    return size;
}

const unsigned char* YMsgStructClass::Message() const {
    uint64_t size = Size();
    if (size == 0) return nullptr;
    unsigned char* out = AllocMessage(size);
    if (out == nullptr) {
        YMsgTrace(5, "ERROR:YMsgStructClass::Message buffer allocated length = %d\n", static_cast<int>(size));
        return nullptr;
    }
    YMsgTrace(5, "YMsgStructClass::Message buffer allocated length = %d\n", static_cast<int>(size));
    return Encode(out) ? out : nullptr;
}

bool YMsgStructClass::Encode(unsigned char* out) const {
    for (int i = 0; i < FieldCount(); ++i) {
        const YMsgClass* field = Field(i);
        const uint64_t size = field->WideSize();
        // A field of no bytes, such as a YMsgDynValueC holding no value, is passed over and does
        // not fail the structure.
        if (size == 0) continue;
        if (size > kMaxSize || !field->EncodeInto(out)) return false;
        YMsgTrace(5, "YMsgStructClass::Message append to buffer %d bytes\n", static_cast<int>(size));
        out += size;
    }
    return true;
}

bool YMsgStructClass::Decode(const void* buf, int len) {
    const unsigned char* p = Bytes(buf, &len);
    uint64_t offset = 0;
    bool decoded = true;
    for (int i = 0; i < FieldCount(); ++i) {
        YMsgClass* field = Field(i);
        if (field->Decode(p + offset, len - static_cast<int>(offset))) {
            offset += field->WideSize();
            continue;
        }
        // A later failure overwrites this, so the caller sees the status of the last field that
        // failed.
        Fail(field->Status());
        YMsgDecodeTrace("decode failed for %d\n", i);
        decoded = false;
    }
    if (!decoded || CheckDecodedSize(offset) != 0) return false;
    return Succeed();
}

int YMsgStructClass::DecodeFrom(const BinaryBufferC& in) { return DecodeFrom(in.Data(), in.Length()); }

int YMsgStructClass::DecodeFrom(const YBufferC& in) {
    return in.WithBytes([this](const unsigned char* data, unsigned count) { return DecodeFrom(data, count); });
}

int YMsgStructClass::DecodeFrom(const unsigned char* data, unsigned len) {
    // The flag stays set after success too: without ResetDecode, a call for the next message finds
    // no field left and decodes nothing.
    if (!inProgress_) {
        index_ = 0;
        offset_ = 0;
        inProgress_ = true;
    }
    if (data == nullptr) len = 0;
    while (index_ < FieldCount()) {
        YMsgClass* field = Field(index_);
        // offset_ counts from the start of the input, so data must still hold the bytes already
        // decoded: offset_ 6 and len 10 leave 4.
        uint64_t left = offset_ < len ? len - offset_ : 0;
        const unsigned char* at = left > 0 ? data + offset_ : nullptr;
        // The clamp keeps a length above INT_MAX from turning negative as an int.
        if (!field->Decode(at, static_cast<int>(std::min<uint64_t>(left, INT_MAX)))) {
            // Negative codes all become -1, and 0 does too, since returning 0 would mean that
            // every field was decoded.
            Fail(field->Status() > 0 ? field->Status() : -1);
            return Status();
        }
        offset_ += field->WideSize();
        ++index_;
    }
    if (CheckDecodedSize(offset_) != 0) return Status();
    Succeed();
    return 0;
}

int YMsgStructClass::CheckDecodedSize(uint64_t size) {
    if (size <= kMaxSize) return 0;
    Fail(-1);
    return -1;
}
