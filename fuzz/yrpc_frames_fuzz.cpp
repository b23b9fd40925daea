// The YRPC frame decoder fed in pieces. Input: a byte that sets the sizes of
// the packets the channel delivers, a byte that sets when they arrive, then the
// byte stream. A receiver runs the engine's receive automaton (YRPCAutoC's
// table) with the engine's receive actions over the six frame classes, as its
// worker does: one channel event and one of its own events per wake-up. What
// it gives (every completed or refused frame, then the unfinished one) must
// match a plain decoder that reads the whole stream; every completed frame
// encodes back to exactly the bytes it was decoded from.
//
// The receive actions below follow YRPCClass's (CheckFrameType, StartFrame,
// DecodeFrame, CheckDataPending), which are private to the engine and tied to
// its channel and threads.
#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "FuzzCheck.h"
#include "foundation/BinaryBufferC.h"
#include "foundation/YBufferC.h"
#include "net/rpc/YRPCAutoC.h"
#include "net/rpc/YRPCCallReqFrameC.h"
#include "net/rpc/YRPCCallRespConfFrameC.h"
#include "net/rpc/YRPCCallRespFrameC.h"
#include "net/rpc/YRPCCancelReqFrameC.h"
#include "net/rpc/YRPCCodes.h"
#include "net/rpc/YRPCErrorRespFrameC.h"
#include "net/rpc/YRPCFinIndFrameC.h"
#include "net/rpc/YRPCUserEventSetC.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr unsigned kMaxFrame = 0xFFFF;
constexpr unsigned kPacketBufferSize = 4096;
constexpr unsigned kPacketSizes[4] = {1, 3, 40, kPacketBufferSize};
constexpr int kMaxWakeUps = 1000000;  // far above what any input needs: a livelock fails

// What a receiver made of the stream, frame by frame.
struct FrameC {
    uint8_t code;
    bool completed;  // else refused
    Bytes bytes;     // from the code byte on
    bool operator==(const FrameC&) const = default;
};

struct OutcomeC {
    std::vector<FrameC> frames;
    Bytes unfinished;  // the frame still waiting for bytes, if any
    bool operator==(const OutcomeC&) const = default;
};

std::unique_ptr<YRPCFrameC> NewFrame(uint8_t code) {
    switch (code) {
        case COMMAND_CALL_REQ:
            return std::make_unique<YRPCCallReqFrameC>();
        case COMMAND_CALL_RESP:
            return std::make_unique<YRPCCallRespFrameC>();
        case COMMAND_ERROR_RESP:
            return std::make_unique<YRPCErrorRespFrameC>();
        case COMMAND_FIN_IND:
            return std::make_unique<YRPCFinIndFrameC>();
        case COMMAND_CANCELL_REQ:
            return std::make_unique<YRPCCancelReqFrameC>();
        default:
            return std::make_unique<YRPCCallRespConfFrameC>();
    }
}

Bytes Encoding(const YMsgClass& field) {
    const unsigned char* message = field.Message();
    FUZZ_CHECK(message != nullptr);
    return Bytes(message, message + field.Size());
}

// A completed frame encodes to the bytes it came from.
void CheckCompleted(const YRPCFrameC& frame, const Bytes& bytes) {
    FUZZ_CHECK(frame.Status() == 0);
    FUZZ_CHECK(frame.GetCode() == bytes[0]);
    FUZZ_CHECK(Encoding(frame) == bytes);
    std::unique_ptr<YRPCFrameC> again = NewFrame(bytes[0]);
    FUZZ_CHECK(again->Decode(bytes.data(), static_cast<int>(bytes.size())));
    FUZZ_CHECK(Encoding(*again) == bytes);
}

// The whole stream, frame by frame, without the automaton: bytes that are no
// frame code are skipped; each frame takes what its decoder still lacks.
OutcomeC DecodeWhole(const uint8_t* data, size_t size) {
    OutcomeC outcome;
    size_t at = 0;
    while (at < size) {
        const uint8_t code = data[at++];
        if (code > COMMAND_CALL_RESP_CONF) continue;
        std::unique_ptr<YRPCFrameC> frame = NewFrame(code);
        Bytes bytes{code};
        int missing = frame->DecodeFrom(BinaryBufferC(bytes.data(), 1));
        while (missing > 0 && at < size && bytes.size() + static_cast<unsigned>(missing) <= kMaxFrame) {
            const size_t take = std::min<size_t>(static_cast<size_t>(missing), size - at);
            bytes.insert(bytes.end(), data + at, data + at + take);
            at += take;
            missing = frame->DecodeFrom(BinaryBufferC(bytes.data(), static_cast<unsigned>(bytes.size())));
        }
        if (missing > 0 && bytes.size() + static_cast<unsigned>(missing) <= kMaxFrame) {
            outcome.unfinished = bytes;  // the stream ends inside it
            break;
        }
        if (missing == 0) CheckCompleted(*frame, bytes);
        outcome.frames.push_back(FrameC{code, missing == 0, std::move(bytes)});
    }
    return outcome;
}

// The engine's receiving side over a channel that delivers the given packets.
class ReceiverC : public YRPCAutoC {
public:
    explicit ReceiverC(std::deque<Bytes> packets) : packets_(std::move(packets)) {}

    // The worker's loop; arrivals sets in which wake-ups a packet comes in.
    OutcomeC Run(unsigned arrivals) {
        for (int wake = 0; wake < kMaxWakeUps; ++wake) {
            const bool idle = posted_ == 0;
            if (!packets_.empty() && (idle || (arrivals >> (wake % 8) & 1))) {
                arrived_.push_back(std::move(packets_.front()));
                packets_.pop_front();
                ++channelEvents_;
            } else if (idle && channelEvents_ == 0) {
                return Finish();
            }
            HandleChannelEvent();
            HandleUserEvent();
        }
        FUZZ_CHECK(!"the receiver never comes to rest");
        return {};
    }

protected:
    void ReceiveOrQueue() override {
        if (arrived_.empty()) return;
        const Bytes packet = std::move(arrived_.front());
        arrived_.pop_front();
        FUZZ_CHECK(incoming_.Write(packet.data(), static_cast<unsigned>(packet.size()), 0) == packet.size());
        CheckDataPending();
    }

    void CheckDataPending() override {
        if (incoming_.Count() == 0 || dataReceivedPending_) return;
        dataReceivedPending_ = true;
        Post(EV_DATA_RECEIVED);
    }

    void CheckFrameType() override {
        uint8_t code = 0;
        while (incoming_.Read(&code, 1) == 1) {
            if (code <= COMMAND_CALL_RESP_CONF) {
                Post(EV_COMMAND_CALL_REQ + code);
                return;
            }
        }
        Post(EV_RECEIVE_RETRY);
    }

    void CallReqInit() override { StartFrame(callReq_); }
    void CallRespInit() override { StartFrame(callResp_); }
    void ErrMsgInit() override { StartFrame(errorResp_); }
    void FinIndInit() override { StartFrame(finInd_); }
    void CancelIndInit() override { StartFrame(cancelReq_); }
    void StCallRespConfInit() override { StartFrame(callRespConf_); }

    void DecodeCallReq() override { DecodeFrame(callReq_); }
    void DecodeCallResp() override { DecodeFrame(callResp_); }
    void DecodeErrMsg() override { DecodeFrame(errorResp_); }
    void DecodeFinInd() override { DecodeFrame(finInd_); }
    void DecodeCancelInd() override { DecodeFrame(cancelReq_); }
    void DecodeCallRespConfirmation() override { DecodeFrame(callRespConf_); }

    void StartHandler() override { Completed(callReq_); }
    void SignalCallResp() override { Completed(callResp_); }
    void SignalErrorMsg() override {
        Completed(errorResp_);
        CheckDataPending();
    }
    void SignalFinInd() override { Completed(finInd_); }
    void SignalCommandCancel() override { Completed(cancelReq_); }
    void SignalCallRespConfirmation() override { Completed(callRespConf_); }

    void SessionFinished() override { FUZZ_CHECK(!"a received byte stream ended the session"); }

private:
    // The receiving states: the frame that each one decodes.
    YRPCFrameC* Receiving() {
        switch (GetState()) {
            case ST_CALL_RQ_RECEIVING:
                return &callReq_;
            case ST_CALL_RESP_RECEIVING:
                return &callResp_;
            case ST_ERR_MSG_RECEIVING:
                return &errorResp_;
            case ST_FIN_MSG_RECEIVING:
                return &finInd_;
            case ST_CMDCANCEL_RECIVING:
                return &cancelReq_;
            case ST_CALL_RESP_CONF_RECEIVING:
                return &callRespConf_;
            default:
                return nullptr;
        }
    }

    void Post(unsigned event) {
        events_.Post(event);
        ++posted_;
    }

    void HandleChannelEvent() {
        if (channelEvents_ == 0) return;
        --channelEvents_;
        ProcessEvent(EV_CH_DATA_IND);
        Post(EV_CH_DATA_IND);  // each indication pulls up to two packets
    }

    void HandleUserEvent() {
        unsigned event = 0;
        if (!events_.Take(&event)) return;
        --posted_;
        if (event == EV_DATA_RECEIVED) dataReceivedPending_ = false;
        if (event == EV_MSG_ERROR && Receiving() != nullptr) Refused(*Receiving());
        ProcessEvent(event);
    }

    void StartFrame(YRPCFrameC& frame) {
        frameBuffer_.Clear();
        const uint8_t code = frame.GetCode();
        frameBuffer_.Write(&code, 1, 0);
        CheckDataPending();
        frame.ResetDecode();
    }

    void DecodeFrame(YRPCFrameC& frame) {
        int missing = frame.DecodeFrom(frameBuffer_);
        unsigned got = 1;
        uint8_t chunk[kPacketBufferSize];
        while (missing > 0 && got > 0) {
            if (frameBuffer_.Count() + static_cast<unsigned>(missing) > kMaxFrame) {
                missing = -1;
                break;
            }
            const unsigned asked = std::min<unsigned>(static_cast<unsigned>(missing), sizeof chunk);
            got = incoming_.Read(chunk, asked);
            FUZZ_CHECK(got <= asked);
            if (got > 0 && frameBuffer_.Write(chunk, got, 0) == got) missing = frame.DecodeFrom(frameBuffer_);
        }
        if (missing == 0) {
            Post(EV_MSG_COMPLETED);
        } else if (missing < 0) {
            Post(EV_MSG_ERROR);
        }
        CheckDataPending();
    }

    Bytes FrameBytes() const {
        Bytes bytes(frameBuffer_.Count());
        frameBuffer_.WithBytes([&bytes](const unsigned char* data, unsigned count) {
            std::copy(data, data + count, bytes.begin());
            return 0;
        });
        return bytes;
    }

    void Completed(const YRPCFrameC& frame) {
        const Bytes bytes = FrameBytes();
        CheckCompleted(frame, bytes);
        outcome_.frames.push_back(FrameC{frame.GetCode(), true, bytes});
    }

    void Refused(const YRPCFrameC& frame) { outcome_.frames.push_back(FrameC{frame.GetCode(), false, FrameBytes()}); }

    // At rest: every byte is read, and a frame is either done or waits for more.
    OutcomeC Finish() {
        FUZZ_CHECK(posted_ == 0 && incoming_.Count() == 0 && arrived_.empty());
        const unsigned state = GetState();
        FUZZ_CHECK(state == SOURCE || Receiving() != nullptr);
        if (Receiving() != nullptr) outcome_.unfinished = FrameBytes();
        return outcome_;
    }

    std::deque<Bytes> packets_;  // still to come
    std::deque<Bytes> arrived_;  // announced, not yet read
    int channelEvents_ = 0;
    YRPCUserEventSetC events_;
    int posted_ = 0;
    bool dataReceivedPending_ = false;
    YBufferC incoming_{kPacketBufferSize, 1, 128};
    YBufferC frameBuffer_{128, 1, 128};
    YRPCCallReqFrameC callReq_;
    YRPCCallRespFrameC callResp_;
    YRPCErrorRespFrameC errorResp_;
    YRPCFinIndFrameC finInd_;
    YRPCCancelReqFrameC cancelReq_;
    YRPCCallRespConfFrameC callRespConf_;
    OutcomeC outcome_;
};

std::deque<Bytes> Packets(const uint8_t* data, size_t size, unsigned pattern) {
    std::deque<Bytes> packets;
    for (size_t at = 0, piece = 0; at < size; ++piece) {
        const size_t length = std::min<size_t>(size - at, kPacketSizes[(pattern >> (piece % 4 * 2)) & 3]);
        packets.emplace_back(data + at, data + at + length);
        at += length;
    }
    return packets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const unsigned pattern = data[0];
    const unsigned arrivals = data[1];
    data += 2;
    size -= 2;

    const OutcomeC whole = DecodeWhole(data, size);
    FUZZ_CHECK(ReceiverC(Packets(data, size, pattern)).Run(arrivals) == whole);
    return 0;
}
