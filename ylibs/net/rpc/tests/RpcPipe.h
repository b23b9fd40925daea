#pragma once

// A small in-memory transport for the tests: two message-mode channels joined
// back to back. What one channel sends is cut into pieces of a chosen size and
// offered to the other; pieces its queue cannot take wait until the reader
// confirms a packet. The sender's data is confirmed as soon as it is taken.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "net/transport/ChannelClass.h"
#include "net/transport/CommunicationBaseClass.h"

namespace rpctest {

// One direction of the pipe: a backlog of pieces for one channel.
class PipeDirection {
public:
    void SetTarget(ChannelBaseClass* target) { target_ = target; }
    void SetPiece(uint32_t piece) { piece_ = std::max<uint32_t>(piece, 1); }

    void Push(const uint8_t* data, uint32_t length) {
        {
            std::lock_guard<std::recursive_mutex> guard(lock_);
            pushed_ += length;
            for (uint32_t at = 0; at < length; at += piece_)
                backlog_.emplace_back(data + at, data + std::min(length, at + piece_));
        }
        Flush();
    }

    // Offers waiting pieces until the target's queue is full.
    void Flush() {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        while (!backlog_.empty() && !closed_) {
            const std::vector<uint8_t>& piece = backlog_.front();
            if (target_->PutData(piece.data(), static_cast<int32_t>(piece.size()), ++handle_, 0) == 0) break;
            backlog_.pop_front();
        }
    }

    void Close() {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        closed_ = true;
        backlog_.clear();
    }

    // Bytes sent this way so far.
    uint64_t Pushed() {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        return pushed_;
    }

    bool Closed() {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        return closed_;
    }

private:
    std::recursive_mutex lock_;
    std::deque<std::vector<uint8_t>> backlog_;
    ChannelBaseClass* target_ = nullptr;
    uint32_t piece_ = 4096;
    uint32_t handle_ = 0;
    uint64_t pushed_ = 0;
    bool closed_ = false;
};

// The transport under one of the two channels.
class PipeTransport : public CommunicationBaseClass {
public:
    PipeTransport(uintptr_t key, PipeDirection* out, PipeDirection* in)
        : CommunicationBaseClass(key), out_(out), in_(in) {}

    void SetMaxPacket(uint32_t size) { maxPacket_ = size; }
    // While set, every send is refused, as by a full send window.
    void SetRefuse(bool refuse) { refuse_ = refuse; }
    // The sender learns of this once the refusal ends.
    void Release(ChannelBaseClass* from) {
        SetRefuse(false);
        from->PostDataConf(0);
    }

    bool GetCommEvent(uint32_t* code, uint8_t*) override {
        *code = COMM_NONE;
        return false;
    }
    bool Connect(const char*) override { return true; }
    bool Listen() override { return true; }
    bool Disconnect() override { return true; }
    bool Close() override { return true; }
    uint32_t GetMaxPacketSize() override { return maxPacket_; }

    int32_t Send(const uint8_t* data, uint32_t length, uint32_t handle, uint32_t, ChannelBaseClass* from,
                 uint8_t* closed) override {
        if (closed) *closed = 0;
        if (refuse_ || out_->Closed()) return 0;
        out_->Push(data, length);
        from->PostDataConf(handle);
        return 1;
    }

    int32_t ReceiveResponse(uint32_t) override {
        in_->Flush();
        return 1;
    }

private:
    PipeDirection* out_;
    PipeDirection* in_;
    std::atomic<uint32_t> maxPacket_{4096};
    std::atomic<bool> refuse_{false};
};

// Two channels joined through two transports.
class Pipe {
public:
    static constexpr uint32_t kChannelSize = 28672;

    explicit Pipe(uint32_t piece = 4096)
        : a(1001, CH_MODE_MESSAGE, kChannelSize),
          b(1002, CH_MODE_MESSAGE, kChannelSize),
          transportA(2001, &toB_, &toA_),
          transportB(2002, &toA_, &toB_) {
        toB_.SetTarget(&b);
        toA_.SetTarget(&a);
        toB_.SetPiece(piece);
        toA_.SetPiece(piece);
        transportA.RegisterChannel(&a);
        transportB.RegisterChannel(&b);
        a.PostOpened();
        b.PostOpened();
    }

    ~Pipe() {
        transportA.ReleaseChannel(&a);
        transportB.ReleaseChannel(&b);
    }

    // Both ends learn that the channel is gone.
    void Close() {
        toA_.Close();
        toB_.Close();
        a.PostClosed();
        b.PostClosed();
    }

    uint64_t BytesFromA() { return toB_.Pushed(); }
    uint64_t BytesFromB() { return toA_.Pushed(); }

    ChannelClass a;
    ChannelClass b;
    PipeTransport transportA;
    PipeTransport transportB;

private:
    PipeDirection toA_;
    PipeDirection toB_;
};

}  // namespace rpctest
