// The YSS frame decoders over the received byte stream. Input: a flags byte
// (bit 0: the stream's frames get their right checksums before it is fed, so
// that the fuzzer reaches past the check), a byte that sets the sizes of the
// pieces the stream arrives in, then the stream. The channel's way of taking
// frames (code byte, resumable decode without consuming, keyed CRC check,
// then discard) runs over the whole stream and over the pieces; both must
// give the frames that the wire layouts of the frame table give, each an
// unchanged slice of the stream that its frame class encodes back to.
//
// The taking follows YSSChannelClass::GetNextFrame and HandleFrame, which are
// private to the channel and tied to its automata.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzCheck.h"
#include "foundation/Crc16.h"
#include "foundation/YBufferC.h"
#include "net/secure/YSSDisconnectReqFrameC.h"
#include "net/secure/YSSFrameC.h"
#include "net/secure/YSSFrameFactory.h"

namespace {

using Bytes = std::vector<uint8_t>;

// MD5("abc"), the frame key of the unit tests' golden frames.
constexpr uint8_t kKey[YSSFrameC::kKeySize] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0,
                                               0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
constexpr unsigned kPieceSizes[4] = {1, 4, 33, 4096};
constexpr size_t kMaxFrames = 64;
constexpr size_t kMaxFrameSize = 0xFFFF;

enum EndE { END_WAITING, END_BAD_CODE, END_UNDECODABLE, END_BAD_CRC, END_FRAME_LIMIT };

struct OutcomeC {
    std::vector<Bytes> frames;
    EndE end = END_WAITING;
    bool operator==(const OutcomeC&) const = default;
};

// ---- the frame table, written out independently of the frame classes ----

// The end of an array that starts at; 0 when its length word is not all there.
size_t ArrayEnd(const uint8_t* p, size_t available, size_t at) {
    return at + 2 <= available ? at + 2 + (p[at] << 8 | p[at + 1]) : 0;
}

// The length of the frame at p by the table; 0 while it cannot be known.
size_t TableLength(const uint8_t* p, size_t available) {
    switch (p[0]) {
        case YFC_CONNECTCIND:
        case YFC_CONNECTREQ:
        case YFC_CONNECTCONF:
        case YFC_DISCONNECTREQ:
        case YFC_OPTIONSOK:
            return 7;
        case YFC_OPTIONSREQ:
        case YFC_OPTIONSOK_EX:
            return 8;
        case YFC_RSATESTOK:
        case YFC_STREAMTESTOK:
            return 3;
        case YFC_RSAREQ:
        case YFC_RSACONF: {
            const size_t key = ArrayEnd(p, available, 1);
            const size_t certificate = key != 0 ? ArrayEnd(p, available, key) : 0;
            return certificate != 0 ? certificate + 2 : 0;
        }
        case YFC_RSATEST:
        case YFC_DATAPACKET: {
            const size_t array = ArrayEnd(p, available, 1);
            return array != 0 ? array + 2 : 0;
        }
        case YFC_STREAMREQ:
        case YFC_STREAMCONF:
            return ArrayEnd(p, available, 3);
        default: {  // YFC_STREAMTEST
            const size_t first = ArrayEnd(p, available, 3);
            return first != 0 ? ArrayEnd(p, available, first) : 0;
        }
    }
}

// Where the frame keeps its CRC: behind the code byte, or in its last two bytes.
size_t CrcOffset(const uint8_t* frame, size_t length) {
    switch (frame[0]) {
        case YFC_STREAMREQ:
        case YFC_STREAMCONF:
        case YFC_STREAMTEST:
        case YFC_OPTIONSOK_EX:
            return 1;
        default:
            return length - 2;
    }
}

// The keyed CRC of a frame: over the frame with its CRC field 0, then the key.
uint16_t TableCrc(const uint8_t* frame, size_t length) {
    const size_t at = CrcOffset(frame, length);
    unsigned crc = 0;
    for (size_t i = 0; i < length; ++i) crc = Crc16Step(crc, i == at || i == at + 1 ? 0 : frame[i]);
    for (const uint8_t byte : kKey) crc = Crc16Step(crc, byte);
    return static_cast<uint16_t>(crc);
}

// Walks the frames of the stream by the table: the reference outcome, and
// with seal, their CRCs made right first.
OutcomeC WalkTable(uint8_t* data, size_t size, bool seal) {
    OutcomeC outcome;
    size_t at = 0;
    while (at < size) {
        if (outcome.frames.size() == kMaxFrames) {
            outcome.end = END_FRAME_LIMIT;
            break;
        }
        uint8_t* frame = data + at;
        if (frame[0] >= YFC_COUNT) {
            outcome.end = END_BAD_CODE;
            break;
        }
        const size_t length = TableLength(frame, size - at);
        if (length == 0 || length > size - at) break;  // waits for the rest
        if (length > kMaxFrameSize) {
            outcome.end = END_UNDECODABLE;
            break;
        }
        const size_t crcAt = CrcOffset(frame, length);
        const uint16_t crc = TableCrc(frame, length);
        if (seal) {
            frame[crcAt] = static_cast<uint8_t>(crc >> 8);
            frame[crcAt + 1] = static_cast<uint8_t>(crc);
        }
        if ((frame[crcAt] << 8 | frame[crcAt + 1]) != crc) {
            outcome.end = END_BAD_CRC;
            break;
        }
        outcome.frames.emplace_back(frame, frame + length);
        at += length;
    }
    return outcome;
}

// ---- the channel's way ----

Bytes Front(const YBufferC& buffer, size_t length) {
    return buffer.WithBytes([length](const unsigned char* data, unsigned count) {
        FUZZ_CHECK(length <= count);
        return Bytes(data, data + length);
    });
}

// One frame from the front of the buffer, as HandleFrame takes it; false when
// it waits for more or the stream ends with outcome.end.
bool TakeFrame(YBufferC& incoming, OutcomeC& outcome) {
    const int code = incoming.WithBytes([](const unsigned char* data, unsigned count) {
        return count > 0 ? static_cast<int>(data[0]) : -1;
    });
    if (code < 0) return false;
    if (code >= YFC_COUNT) {
        outcome.end = END_BAD_CODE;
        return false;
    }
    std::unique_ptr<YSSFrameC> frame = CreateYSSFrame(static_cast<unsigned>(code));
    FUZZ_CHECK(frame != nullptr && frame->Code() == code);
    const unsigned before = incoming.Count();
    const int status = frame->DecodeFrom(incoming);
    FUZZ_CHECK(incoming.Count() == before);  // decoding consumes nothing
    if (status > 0) return false;
    if (status < 0) {
        outcome.end = END_UNDECODABLE;
        return false;
    }
    const size_t length = frame->EncodedLength();
    FUZZ_CHECK(length > 0 && length <= before);
    const Bytes bytes = Front(incoming, length);
    FUZZ_CHECK(TableLength(bytes.data(), bytes.size()) == length);
    frame->SetKey(kKey);
    const uint16_t received = frame->GetCRC();
    if (!frame->CheckCRC()) {
        FUZZ_CHECK(TableCrc(bytes.data(), length) != received);
        outcome.end = END_BAD_CRC;
        return false;
    }
    FUZZ_CHECK(frame->GetCRC() == 0);
    frame->SetCRC(received);
    const unsigned char* encoding = frame->Message();
    FUZZ_CHECK(encoding != nullptr && std::equal(bytes.begin(), bytes.end(), encoding));
    if (code == YFC_DISCONNECTREQ)
        FUZZ_CHECK(DisconnectReasonToError(static_cast<int32_t>(
                       static_cast<YSSDisconnectReqFrameC&>(*frame).Reason().Get())) <= 8);
    incoming.Discard(static_cast<unsigned>(length));
    outcome.frames.push_back(bytes);
    return true;
}

OutcomeC TakeInPieces(const uint8_t* data, size_t size, unsigned pattern) {
    OutcomeC outcome;
    YBufferC incoming(64, 1, 64);
    size_t sent = 0;
    for (unsigned piece = 0; sent < size; ++piece) {
        const size_t length = std::min<size_t>(size - sent, kPieceSizes[(pattern >> (piece % 4 * 2)) & 3]);
        FUZZ_CHECK(incoming.Write(data + sent, static_cast<unsigned>(length), 0) == length);
        sent += length;
        while (outcome.end == END_WAITING && outcome.frames.size() < kMaxFrames && TakeFrame(incoming, outcome)) {
        }
        if (outcome.end != END_WAITING) return outcome;
        if (outcome.frames.size() == kMaxFrames && incoming.Count() > 0) {
            outcome.end = END_FRAME_LIMIT;
            return outcome;
        }
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const bool seal = (data[0] & 1) != 0;
    const unsigned pattern = data[1];
    Bytes stream(data + 2, data + size);

    const OutcomeC table = WalkTable(stream.data(), stream.size(), seal);
    FUZZ_CHECK(TakeInPieces(stream.data(), stream.size(), 0xFF) == table);
    FUZZ_CHECK(TakeInPieces(stream.data(), stream.size(), pattern) == table);
    return 0;
}
