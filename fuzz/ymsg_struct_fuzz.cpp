// The YMsg structure decoder over a frame of every field type. Input: one
// byte that sets the sizes of the pieces a stream delivers, then the bytes of
// back-to-back frames. The frames are decoded from the whole input, and again
// from a YBufferC that receives the input in pieces; both must agree.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "FuzzCheck.h"
#include "foundation/BinaryBufferC.h"
#include "foundation/YBufferC.h"
#include "foundation/YMsgArrayClass.h"
#include "foundation/YMsgBufferClass.h"
#include "foundation/YMsgCStringClass.h"
#include "foundation/YMsgDynValueC.h"
#include "foundation/YMsgOctetStringClass.h"
#include "foundation/YMsgShortOctetStringClass.h"
#include "foundation/YMsgStringClass.h"
#include "foundation/YMsgStringLEClass.h"
#include "foundation/YMsgStructClass.h"
#include "foundation/YMsgUInt16Class.h"
#include "foundation/YMsgUInt16LEClass.h"
#include "foundation/YMsgUInt32Class.h"
#include "foundation/YMsgUInt32LEClass.h"
#include "foundation/YMsgUInt8Class.h"

namespace {

struct Frame : YMsgStructClass {
    Frame() {
        for (YMsgClass* field : std::initializer_list<YMsgClass*>{&u8, &u16, &u16le, &u32, &u32le, &text, &textLe,
                                                                   &cText, &array, &octets, &shortOctets, &block,
                                                                   &dyn}) {
            AddField(field);
        }
    }
    YMsgUInt8Class u8;
    YMsgUInt16Class u16;
    YMsgUInt16LEClass u16le;
    YMsgUInt32Class u32;
    YMsgUInt32LEClass u32le;
    YMsgStringClass text;
    YMsgStringLEClass textLe;
    YMsgCStringClass cText;
    YMsgArrayClass array;
    YMsgOctetStringClass octets;
    YMsgShortOctetStringClass shortOctets;
    YMsgBufferClass block{3};
    YMsgDynValueC dyn;
};

using Bytes = std::vector<unsigned char>;
constexpr int kMaxFrames = 64;

Bytes Encoding(const YMsgClass& field) {
    const unsigned char* message = field.Message();
    FUZZ_CHECK(message != nullptr);
    return Bytes(message, message + field.Size());
}

// A decoded frame encodes, and its encoding decodes to the same encoding.
Bytes CheckDecoded(Frame& frame) {
    FUZZ_CHECK(frame.Status() == 0);
    FUZZ_CHECK(frame.WideSize() <= YMsgClass::kMaxSize);
    const Bytes encoding = Encoding(frame);
    StringC text;
    FUZZ_CHECK(frame.ToString(text).Length() == static_cast<int>(3 * encoding.size() - 1));
    frame.dyn.GetInteger();
    frame.dyn.GetString();
    frame.dyn.ToBuffer();
    Frame again;
    FUZZ_CHECK(again.Decode(encoding.data(), static_cast<int>(encoding.size())));
    FUZZ_CHECK(Encoding(again) == encoding);
    return encoding;
}

// Frames taken one after the other from the whole input.
std::vector<Bytes> FromWhole(const unsigned char* data, size_t size, int* last) {
    std::vector<Bytes> frames;
    Frame frame;
    size_t offset = 0;
    while (static_cast<int>(frames.size()) < kMaxFrames) {
        frame.ResetDecode();
        *last = frame.DecodeFrom(BinaryBufferC(data + offset, static_cast<unsigned>(size - offset)));
        if (*last != 0) break;
        FUZZ_CHECK(offset + frame.WideSize() <= size);
        frames.push_back(CheckDecoded(frame));
        offset += frame.WideSize();
    }
    return frames;
}

// The same frames from a stream that receives the input in pieces.
std::vector<Bytes> FromPieces(const unsigned char* data, size_t size, unsigned pattern, int* last) {
    std::vector<Bytes> frames;
    YBufferC stream(64, 1, 64);
    Frame frame;
    *last = 1;
    size_t sent = 0;
    for (unsigned piece = 0; sent < size && *last >= 0 && static_cast<int>(frames.size()) < kMaxFrames; ++piece) {
        const size_t length = std::min<size_t>(size - sent, 1 + (pattern >> (piece % 4 * 2) & 3) * 5);
        FUZZ_CHECK(stream.Write(data + sent, static_cast<unsigned>(length), 0) == length);
        sent += length;
        while ((*last = frame.DecodeFrom(stream)) == 0 && static_cast<int>(frames.size()) < kMaxFrames) {
            frames.push_back(CheckDecoded(frame));
            stream.Discard(static_cast<unsigned>(frame.WideSize()));
            frame.ResetDecode();
        }
    }
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const unsigned pattern = data[0];
    ++data;
    --size;

    Frame whole;
    const bool decoded = whole.Decode(data, static_cast<int>(size));
    if (decoded) CheckDecoded(whole);

    int lastWhole = 0;
    int lastPieces = 0;
    const std::vector<Bytes> frames = FromWhole(data, size, &lastWhole);
    FUZZ_CHECK(FromPieces(data, size, pattern, &lastPieces) == frames);
    if (static_cast<int>(frames.size()) < kMaxFrames) FUZZ_CHECK(lastPieces == lastWhole);
    // A first frame that decodes in steps decodes in one go as well.
    if (!frames.empty()) FUZZ_CHECK(decoded && Encoding(whole) == frames[0]);
    return 0;
}
