#pragma once

#include <cstdint>
#include <memory>

#include "foundation/StringC.h"

// A field that encodes itself into bytes and decodes itself from received
// bytes. No type code or tag goes on the wire: the receiver knows the layout.
class YMsgClass {
public:
    // Largest encoding a field may have: sizes travel as 16-bit values.
    static constexpr uint64_t kMaxSize = 0xFFFF;

    // byteOrder 0: network order (big-endian); 1: little-endian.
    explicit YMsgClass(int byteOrder = 0);
    // Copies the value, never the encode buffer.
    YMsgClass(const YMsgClass& other);
    YMsgClass& operator=(const YMsgClass& other);
    virtual ~YMsgClass();

    // True when the field decoded from the first len bytes of buf; otherwise
    // Status() tells how many bytes are missing, or is negative.
    virtual bool Decode(const void* buf, int len) = 0;
    // The encoding in the field's own buffer; null when Size() is 0, a length
    // does not fit its prefix, or memory runs out.
    virtual const unsigned char* Message() const;
    // Encoded length; 0 when it would not fit 16 bits.
    uint16_t Size() const;
    // Writes the encoding straight into a container's buffer, which has
    // WideSize() bytes free at out; false as Encode.
    bool EncodeInto(unsigned char* out) const { return Encode(out); }
    // Encoded length computed wide, so that nothing wraps.
    virtual uint64_t WideSize() const = 0;
    // Wire code 2..15.
    virtual int Type() const = 0;
    // -1 after construction, 0 after a successful Decode, else what a failed
    // Decode set: the missing byte count, or negative when undecodable.
    int Status() const { return status_; }
    // The encoding as "%02x" per byte, separated by blanks.
    StringC& ToString(StringC& out) const;
    int ByteOrder() const { return byteOrder_; }

protected:
    // Writes WideSize() bytes; false when a value does not fit its length prefix.
    virtual bool Encode(unsigned char* out) const = 0;
    // Makes sure the encode buffer holds at least size bytes.
    unsigned char* AllocMessage(uint64_t size) const;

    bool Fail(int status) {
        status_ = status;
        return false;
    }
    bool Succeed() {
        status_ = 0;
        return true;
    }

    // 16- and 32-bit values in the field's byte order; any other order gives 0.
    void PutU16(unsigned char* p, uint16_t value) const;
    void PutU32(unsigned char* p, uint32_t value) const;
    uint16_t GetU16(const unsigned char* p) const;
    uint32_t GetU32(const unsigned char* p) const;

    // Received bytes: a null buffer holds none.
    static const unsigned char* Bytes(const void* buf, int* len);
    // Sets text from n bytes that need not be NUL-terminated; it ends at the first NUL.
    static bool AssignText(StringC& text, const unsigned char* p, unsigned n);

private:
    mutable std::unique_ptr<unsigned char[]> buffer_;
    mutable uint64_t bufferSize_ = 0;
    int byteOrder_;
    int status_ = -1;
};
