#pragma once

#include "foundation/BinaryBufferC.h"
#include "foundation/YMsgClass.h"

// Wire code 6: a 16-bit length in network order, then that many bytes.
class YMsgArrayClass : public YMsgClass {
public:
    // size bytes of zeros; a size below 1 gives no data.
    explicit YMsgArrayClass(int size = 0) : YMsgArrayClass(0, size) {}

    // Copies len bytes; len 0 empties the field. False when no memory.
    bool SetData(const void* p, unsigned len);
    // The bytes become the encoding of value, written in place. False (the
    // field emptied) when it would not fit the length or no memory.
    bool SetEncoding(const YMsgClass& value);
    void GetData(const unsigned char** p, unsigned* len) const;
    // The bytes an encoding of this field at buf carries, left where they
    // are; false when len bytes do not hold a whole encoding.
    bool View(const void* buf, int len, const unsigned char** p, unsigned* n) const;

    bool Decode(const void* buf, int len) override;
    const unsigned char* Message() const override;
    uint64_t WideSize() const override { return uint64_t{2} + data_.Length(); }
    int Type() const override { return 6; }

protected:
    YMsgArrayClass(int byteOrder, int size);
    bool Encode(unsigned char* out) const override;

private:
    BinaryBufferC data_;
};

// A copy of the field's bytes.
BinaryBufferC ArrayBytes(const YMsgArrayClass& array);
