// The OEP frame taker and the OEP frame decoders. Input: a flags byte (bit 0:
// the peer is older than version 3 from the start; bit 1: max data 4091; bit 2:
// a received CONFIG_IND sets the peer version, as the link does), a byte that
// sets the sizes of the pieces the stream arrives in, then the byte stream.
// The stream is cut into frames once as one packet and once in pieces, the way
// the link feeds the taker; both must give the same frames, each an unchanged
// slice of the stream with the length the frame rules give, which the frame
// class of its code decodes and encodes back to the same bytes.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "FuzzCheck.h"
#include "net/link/OEPCloseReqFrameC.h"
#include "net/link/OEPCloseReqShortFrameC.h"
#include "net/link/OEPConfigIndFrameC.h"
#include "net/link/OEPConnectConfFrameC.h"
#include "net/link/OEPConnectReqFrameC.h"
#include "net/link/OEPDataConfFrameC.h"
#include "net/link/OEPDataFrameC.h"
#include "net/link/OEPFrameTakerC.h"
#include "net/link/OEPKeepAliveFrameC.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kMaxData = 4091;
constexpr size_t kMaxFrames = 64;  // keeps an input of one-byte frames quick
constexpr int kPieceSizes[4] = {1, 5, 27, 4096};

struct OptionsC {
    bool oldPeer;
    bool limitData;
    bool versionFromConfig;
};

struct OutcomeC {
    std::vector<Bytes> frames;
    bool error = false;
    int fill = 0;  // bytes of an unfinished frame at the end
    bool operator==(const OutcomeC&) const = default;
};

Bytes Encoding(const YMsgClass& frame) {
    const unsigned char* message = frame.Message();
    FUZZ_CHECK(message != nullptr);
    return Bytes(message, message + frame.Size());
}

// The length that the frame rules give a frame starting with these bytes.
int RuleLength(const Bytes& frame, bool oldPeer) {
    const int code = frame[0] & 0x0F;
    switch (code) {
        case OEP_FRAME_CONNECT_REQ:
        case OEP_FRAME_CONNECT_CONF:
            return 4;
        case OEP_FRAME_CLOSE_REQ:
            return oldPeer ? 2 : 3;
        case OEP_FRAME_DATA:
            return frame.size() < 5 ? -1 : 5 + (frame[3] << 8 | frame[4]);
        case OEP_FRAME_DATA_CONF:
            return 3;
        case OEP_FRAME_CONFIG_IND:
            return frame.size() < 26 ? -1 : 26 + frame[25];
        default:
            return 1;
    }
}

// A frame decodes into exactly its own bytes and encodes back to them.
void CheckRoundTrip(OEPFrameC& decoder, const Bytes& frame) {
    FUZZ_CHECK(decoder.Decode(frame.data(), static_cast<int>(frame.size())));
    FUZZ_CHECK(decoder.WideSize() == frame.size());
    FUZZ_CHECK(Encoding(decoder) == frame);
    FUZZ_CHECK(decoder.GetCode() == (frame[0] & 0x0F));
    FUZZ_CHECK(decoder.GetHigh() == frame[0] >> 4);
}

// Decodes a taken frame with the class of its code, as the link does.
void CheckFrame(const Bytes& frame, bool oldPeer) {
    switch (frame[0] & 0x0F) {
        case OEP_FRAME_CONNECT_REQ: {
            OEPConnectReqFrameC decoder;
            CheckRoundTrip(decoder, frame);
            FUZZ_CHECK(decoder.Port() == (frame[1] << 8 | frame[2]));
            break;
        }
        case OEP_FRAME_CONNECT_CONF: {
            OEPConnectConfFrameC decoder;
            CheckRoundTrip(decoder, frame);
            break;
        }
        case OEP_FRAME_CLOSE_REQ: {
            if (oldPeer) {
                OEPCloseReqShortFrameC decoder;
                CheckRoundTrip(decoder, frame);
            } else {
                OEPCloseReqFrameC decoder;
                CheckRoundTrip(decoder, frame);
            }
            break;
        }
        case OEP_FRAME_DATA: {
            OEPDataFrameC decoder;
            CheckRoundTrip(decoder, frame);
            const unsigned char* payload = nullptr;
            unsigned length = 0;
            decoder.GetData(&payload, &length);
            FUZZ_CHECK(length + 5 == frame.size());
            break;
        }
        case OEP_FRAME_DATA_CONF: {
            OEPDataConfFrameC decoder;
            CheckRoundTrip(decoder, frame);
            break;
        }
        case OEP_FRAME_CONFIG_IND: {
            OEPConfigIndFrameC decoder(0, 0, 0, 0, 0, 0, "", 0);
            CheckRoundTrip(decoder, frame);
            FUZZ_CHECK(decoder.Ident().Length() <= frame[25]);
            break;
        }
        default: {
            OEPKeepAliveFrameC decoder;
            CheckRoundTrip(decoder, frame);
        }
    }
}

// Takes the frame the taker completed; the first one of a stream also shows
// that a too small buffer leaves it in the taker.
Bytes TakeFrame(OEPFrameTakerC& taker, bool first) {
    static uint8_t out[OEPFrameTakerC::kBufferSize];
    int length = OEPFrameTakerC::kBufferSize;
    FUZZ_CHECK(taker.GetLastFrame(out, &length));
    FUZZ_CHECK(length >= 1 && length <= OEPFrameTakerC::kBufferSize);
    if (first && length > 1) {
        int small = length - 1;
        FUZZ_CHECK(!taker.GetLastFrame(out, &small));
        int again = OEPFrameTakerC::kBufferSize;
        FUZZ_CHECK(taker.GetLastFrame(out, &again) && again == length);
    }
    taker.Reset();
    return Bytes(out, out + length);
}

// Feeds the stream in pieces (all of it at once for pattern < 0), taking every
// frame the way the link does; stops at a framing error, as the link does.
OutcomeC Take(const uint8_t* data, size_t size, const OptionsC& options, int pattern) {
    OEPFrameTakerC taker;
    bool oldPeer = options.oldPeer;
    if (oldPeer) taker.SetPeerVersion(2);
    if (options.limitData) taker.SetMaxData(kMaxData);
    OutcomeC outcome;
    size_t sent = 0;
    size_t taken = 0;  // bytes of the stream in the frames so far
    bool stopped = false;  // at kMaxFrames
    for (unsigned piece = 0; sent < size && !outcome.error && !stopped; ++piece) {
        const size_t pieceSize = pattern < 0 ? size : kPieceSizes[(pattern >> (piece % 4 * 2)) & 3];
        const int length = static_cast<int>(std::min(size - sent, pieceSize));
        const uint8_t* packet = data + sent;
        sent += static_cast<size_t>(length);
        int at = 0;
        while (at < length && !stopped) {
            int used = -1;
            const bool complete = taker.Put(packet + at, length - at, &used);
            FUZZ_CHECK(used >= 0 && used <= length - at);
            FUZZ_CHECK(taker.Fill() >= 0 && taker.Fill() <= OEPFrameTakerC::kBufferSize);
            at += used;
            if (!complete) {
                outcome.error = taker.HasError();
                FUZZ_CHECK(outcome.error || at == length);
                break;
            }
            Bytes frame = TakeFrame(taker, outcome.frames.empty());
            FUZZ_CHECK(static_cast<int>(frame.size()) == RuleLength(frame, oldPeer));
            FUZZ_CHECK(std::equal(frame.begin(), frame.end(), data + taken));
            if (options.limitData && (frame[0] & 0x0F) == OEP_FRAME_DATA)
                FUZZ_CHECK(static_cast<int>(frame.size()) <= 5 + kMaxData);
            if (pattern < 0) CheckFrame(frame, oldPeer);  // the pieces give the same frames
            if (options.versionFromConfig && (frame[0] & 0x0F) == OEP_FRAME_CONFIG_IND && frame[1] < 3) {
                taker.SetPeerVersion(frame[1]);
                oldPeer = true;
            }
            taken += frame.size();
            outcome.frames.push_back(std::move(frame));
            stopped = outcome.frames.size() == kMaxFrames;
        }
    }
    outcome.fill = outcome.error || stopped ? 0 : taker.Fill();
    if (!outcome.error && !stopped) FUZZ_CHECK(taken + static_cast<size_t>(outcome.fill) == size);
    FUZZ_CHECK(taker.GetLog().Length() <= OEPFrameTakerC::kMaxLog);
    taker.Reset();
    return outcome;
}

// A decoder given the raw stream takes no more than its own encoding, and
// fails on the same bytes cut short by one.
template <class F>
void CheckDecoder(F&& decoder, const uint8_t* data, size_t size) {
    if (!decoder.Decode(data, static_cast<int>(size))) {
        FUZZ_CHECK(decoder.Status() != 0);
        return;
    }
    const Bytes encoding = Encoding(decoder);
    FUZZ_CHECK(encoding.size() <= size && std::equal(encoding.begin(), encoding.end(), data));
    FUZZ_CHECK(!decoder.Decode(data, static_cast<int>(encoding.size()) - 1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const OptionsC options{(data[0] & 1) != 0, (data[0] & 2) != 0, (data[0] & 4) != 0};
    const int pattern = data[1];
    data += 2;
    size -= 2;

    const OutcomeC whole = Take(data, size, options, -1);
    FUZZ_CHECK(Take(data, size, options, pattern) == whole);

    CheckDecoder(OEPConnectReqFrameC(), data, size);
    CheckDecoder(OEPConnectConfFrameC(), data, size);
    CheckDecoder(OEPCloseReqFrameC(), data, size);
    CheckDecoder(OEPCloseReqShortFrameC(), data, size);
    CheckDecoder(OEPDataFrameC(), data, size);
    CheckDecoder(OEPDataConfFrameC(), data, size);
    CheckDecoder(OEPConfigIndFrameC(0, 0, 0, 0, 0, 0, "", 0), data, size);
    CheckDecoder(OEPKeepAliveFrameC(), data, size);
    return 0;
}
