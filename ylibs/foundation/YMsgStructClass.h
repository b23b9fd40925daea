#pragma once

#include <cstdint>

#include "foundation/PagedArrayC.h"
#include "foundation/YMsgClass.h"

class BinaryBufferC;
class YBufferC;

// Wire code 3: the encodings of its fields back to back, without count or
// tags. The fields belong to the caller; the structure keeps pointers only.
class YMsgStructClass : public YMsgClass {
public:
    YMsgStructClass() = default;
    YMsgStructClass(const YMsgStructClass&) = delete;
    YMsgStructClass& operator=(const YMsgStructClass&) = delete;

    // False for a null field or when no memory could be had.
    bool AddField(YMsgClass* field);
    int FieldCount() const { return fields_.Count(); }

    // Decodes every field from consecutive positions; a failing field is
    // traced and the next one is tried at the same position.
    bool Decode(const void* buf, int len) override;
    const unsigned char* Message() const override;
    uint64_t WideSize() const override;
    int Type() const override { return 3; }

    // Resumable decode over the bytes a buffer holds, without removing them:
    // 0 when every field is decoded, else the status of the field that needs
    // more bytes (positive: bytes missing; -1: undecodable). Call again with
    // the whole grown input; ResetDecode starts over at the first field.
    void ResetDecode() { inProgress_ = false; }
    int DecodeFrom(const BinaryBufferC& in);
    int DecodeFrom(const YBufferC& in);

protected:
    bool Encode(unsigned char* out) const override;

private:
    YMsgClass* Field(int i) const;
    int DecodeFrom(const unsigned char* data, unsigned len);
    // A structure longer than a 16-bit size cannot be taken from a stream.
    int CheckDecodedSize(uint64_t size);

    // PagedArrayC::At is not const; only fields below the count are read.
    mutable PagedArrayC<YMsgClass*> fields_;
    bool inProgress_ = false;
    uint64_t offset_ = 0;
    int index_ = 0;
};
