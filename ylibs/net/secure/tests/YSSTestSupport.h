#pragma once

// Test fixtures of the secure channel: an in-memory transport pair that
// delivers bytes one at a time (and can hold, alter, drop or refuse them),
// a channel user that records what a channel reports, and helpers.

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/CriticalSectionClass.h"
#include "foundation/EventClass.h"
#include "foundation/PollWait.h"
#include "foundation/tests/Eventually.h"
#include "net/secure/RSAKeyC.h"
#include "net/secure/YSSFrameFactory.h"
#include "net/secure/YSSValueFrameC.h"
#include "net/secure/YSSChannelClass.h"
#include "net/secure/YSSParametersC.h"
#include "net/transport/ChannelBaseClass.h"
#include "net/transport/CommunicationBaseClass.h"
#include "net/transport/tests/TestBytes.h"

namespace yss_test {

using namespace nettest;
using Clock = std::chrono::steady_clock;

// Generous waits: a loaded 2-core machine may be slow, and nothing here is timed tightly.
constexpr int kHandshakeMs = 20000;

// One end of an in-memory byte pipe. Like the TCP connection, it holds its
// own lock both while it sends and while it hands bytes to its channel, so
// a channel that took its own lock in PutData would invert the lock order.
class MemoryTransportC : public CommunicationBaseClass {
public:
    // Called with each Send's bytes before they travel; may change them; false drops them.
    using SendHookF = std::function<bool(Bytes& bytes)>;
    // Receives the delivered bytes instead of the registered channels.
    using SinkF = std::function<void(const uint8_t* data, uint32_t length)>;

    explicit MemoryTransportC(uintptr_t key) : CommunicationBaseClass(key) { Start(); }

    ~MemoryTransportC() override {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        WaitForExit(INFINITE);
    }

    static void Pair(MemoryTransportC& a, MemoryTransportC& b) {
        a.peer_ = &b;
        b.peer_ = &a;
    }

    void SetChunk(size_t bytes) { chunk_ = bytes; }
    void SetSendHook(SendHookF hook) {
        std::lock_guard<std::mutex> guard(mutex_);
        hook_ = std::move(hook);
    }
    // Waits for a delivery to the old sink that is under way.
    void SetSink(SinkF sink) {
        std::lock_guard<std::mutex> guard(sinkMutex_);
        sink_ = std::move(sink);
    }
    // Refuses the next count sends for the moment (the busy flag set).
    void RefuseNext(int count) {
        std::lock_guard<std::mutex> guard(mutex_);
        refuse_ = count;
    }
    // While held, received bytes wait; releasing delivers them in one piece.
    void Hold(bool on) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            hold_ = on;
            if (!on) releaseWhole_ = true;
        }
        wake_.notify_all();
    }
    // Bytes as they went out after the hook.
    Bytes Wire() {
        std::lock_guard<std::mutex> guard(mutex_);
        return wire_;
    }
    int SendCalls() {
        std::lock_guard<std::mutex> guard(mutex_);
        return sendCalls_;
    }
    bool IsClosed() {
        std::lock_guard<std::mutex> guard(mutex_);
        return closing_;
    }
    // Usable again after a close (call it on both ends).
    void Reopen() {
        std::lock_guard<std::mutex> guard(mutex_);
        closing_ = closedPosted_ = false;
        inbound_.clear();
    }
    // Bytes pushed into this end as if the peer had sent them.
    void Inject(const Bytes& bytes) { Enqueue(bytes, 0); }

    bool GetCommEvent(uint32_t* code, uint8_t*) override {
        if (code) *code = COMM_NONE;
        return false;
    }
    bool Connect(const char*) override { return true; }
    bool Listen() override { return true; }
    bool Disconnect() override { return Close(); }

    // Closes both ends; each tells its channels.
    bool Close() override {
        CloseEnd();
        if (peer_) peer_->CloseEnd();
        return true;
    }

    int32_t Send(const uint8_t* data, uint32_t length, uint32_t handle, uint32_t, ChannelBaseClass*,
                 uint8_t* busy) override {
        CriticalSectionGuardC transport(sendLock_);
        if (busy) *busy = 0;
        Bytes bytes(data, data + length);
        SendHookF hook;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            ++sendCalls_;
            if (closing_ || !peer_) return 0;
            if (refuse_ > 0) {
                --refuse_;
                if (busy) *busy = 1;
                return 0;
            }
            hook = hook_;
        }
        if (hook && !hook(bytes)) return 1;  // called unlocked: it may call into a channel
        {
            std::lock_guard<std::mutex> guard(mutex_);
            wire_.insert(wire_.end(), bytes.begin(), bytes.end());
        }
        peer_->Enqueue(bytes, handle, this);
        return 1;
    }

    int32_t ReceiveResponse(uint32_t) override {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            ++responses_;
        }
        wake_.notify_all();
        return 1;
    }

    void Run() override {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || (!inbound_.empty() && !hold_) || ClosePending(); });
            if (stop_) return;
            if (inbound_.empty()) {
                // Like TCP: what was sent before the close arrives first.
                closedPosted_ = true;
                lock.unlock();
                ForEachChannel([](ChannelBaseClass* channel) { channel->PostClosed(); });
                lock.lock();
                continue;
            }
            const size_t n = releaseWhole_ ? std::min<size_t>(inbound_.size(), 4096) : std::min(chunk_, inbound_.size());
            if (inbound_.size() <= n) releaseWhole_ = false;
            Bytes piece;
            std::vector<std::pair<MemoryTransportC*, uint32_t>> confirms;
            for (size_t i = 0; i < n; ++i) {
                piece.push_back(inbound_.front().byte);
                if (inbound_.front().handle != 0) confirms.emplace_back(inbound_.front().from, inbound_.front().handle);
                inbound_.pop_front();
            }
            const uint32_t handle = ++deliveries_;
            for (;;) {
                const int responsesBefore = responses_;
                lock.unlock();
                uint32_t taken = 0;
                {
                    CriticalSectionGuardC transport(sendLock_);
                    std::lock_guard<std::mutex> sinkGuard(sinkMutex_);
                    if (sink_) {
                        sink_(piece.data(), static_cast<uint32_t>(piece.size()));
                        taken = static_cast<uint32_t>(piece.size());
                    } else {
                        taken = BroadcastData(piece.data(), static_cast<uint32_t>(piece.size()), handle, 0);
                    }
                }
                lock.lock();
                if (taken != 0 || stop_ || closing_) break;
                // The channel is full: offer the bytes again after it confirmed something.
                wake_.wait(lock, [&] { return stop_ || closing_ || responses_ != responsesBefore; });
            }
            lock.unlock();
            for (auto& confirm : confirms) confirm.first->BroadcastDataConf(confirm.second);
            lock.lock();
        }
    }

private:
    struct ByteC {
        uint8_t byte;
        uint32_t handle;  // on the last byte of a send, for its confirmation
        MemoryTransportC* from;
    };

    bool ClosePending() const { return closing_ && !closedPosted_ && inbound_.empty(); }

    void Enqueue(const Bytes& bytes, uint32_t handle, MemoryTransportC* from = nullptr) {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (closedPosted_) return;
            for (size_t i = 0; i < bytes.size(); ++i)
                inbound_.push_back(ByteC{bytes[i], i + 1 == bytes.size() ? handle : 0, from});
        }
        wake_.notify_all();
    }

    // Sends stop at once; the channels hear of it once the bytes on the way arrived.
    void CloseEnd() {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            closing_ = true;
        }
        wake_.notify_all();
    }

    MemoryTransportC* peer_ = nullptr;
    CriticalSectionClass sendLock_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<ByteC> inbound_;
    Bytes wire_;
    SendHookF hook_;
    std::mutex sinkMutex_;
    SinkF sink_;
    size_t chunk_ = 1;
    int refuse_ = 0;
    int sendCalls_ = 0;
    int responses_ = 0;
    uint32_t deliveries_ = 0;
    bool hold_ = false;
    bool releaseWhole_ = false;
    bool closing_ = false;
    bool closedPosted_ = false;
    bool stop_ = false;
};

// What a channel's user sees: a thread that takes every event and all data,
// as the link would.
class ChannelUserC {
public:
    explicit ChannelUserC(YSSChannelClass& channel) : channel_(channel), thread_([this] { Loop(); }) {}

    ~ChannelUserC() {
        stop_.Post();
        thread_.join();
    }

    bool WaitOpened(int ms = kHandshakeMs) {
        return WaitFor(ms, [this] { return opened_ > 0; });
    }
    // The channel reported a failure (CH_CUSTOM with result 1) or the transport closed.
    bool WaitEnded(int ms = kHandshakeMs) {
        return WaitFor(ms, [this] { return failed_ || closed_; });
    }
    bool WaitFailed(int ms = kHandshakeMs) {
        return WaitFor(ms, [this] { return failed_; });
    }
    bool WaitClosed(int ms = kHandshakeMs) {
        return WaitFor(ms, [this] { return closed_; });
    }
    bool WaitResult(int ms = kHandshakeMs) {
        return WaitFor(ms, [this] { return !results_.empty(); });
    }
    bool WaitReceived(size_t bytes, int ms = kHandshakeMs) {
        return WaitFor(ms, [&] { return received_.size() >= bytes; });
    }
    Bytes Received() {
        std::lock_guard<std::mutex> guard(mutex_);
        return received_;
    }
    int Opened() {
        std::lock_guard<std::mutex> guard(mutex_);
        return opened_;
    }
    std::vector<uint32_t> Results() {
        std::lock_guard<std::mutex> guard(mutex_);
        return results_;
    }
    std::vector<uint32_t> RecordLengths() {
        std::lock_guard<std::mutex> guard(mutex_);
        return lengths_;
    }
    std::vector<uint32_t> DataConfs() {
        std::lock_guard<std::mutex> guard(mutex_);
        return confs_;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(mutex_);
        opened_ = 0;
        failed_ = closed_ = false;
        received_.clear();
        lengths_.clear();
        results_.clear();
    }
    // pred runs under the user's lock: it must not call the getters above.
    template <typename Pred>
    bool WaitFor(int ms, Pred pred) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(ms), pred);
    }

private:
    void Loop() {
        pollfd fds[2] = {{channel_.GetHandle()->GetHandle(), POLLIN, 0}, {stop_.GetHandle(), POLLIN, 0}};
        std::vector<uint8_t> buffer(65536);
        for (;;) {
            int index = -1;
            if (PollWait(fds, 2, INFINITE, &index) != 3 || index == 1) return;
            uint32_t parameter = 0;
            const uint32_t code = channel_.GetEvent(&parameter);
            std::lock_guard<std::mutex> guard(mutex_);
            switch (code) {
            case CH_OPENED: ++opened_; break;
            case CH_CLOSED: closed_ = true; break;
            case CH_DATA_CONF: confs_.push_back(parameter); break;
            case CH_CUSTOM: {
                uint32_t result = 0;
                while (channel_.GetResult(&result)) {
                    results_.push_back(result);
                    if (result == 1) failed_ = true;
                }
                break;
            }
            case CH_DATA_IND: {
                uint32_t length = static_cast<uint32_t>(buffer.size()), handle = 0;
                while (channel_.Receive(buffer.data(), &length, &handle, nullptr)) {
                    received_.insert(received_.end(), buffer.begin(), buffer.begin() + length);
                    lengths_.push_back(length);
                    channel_.ReceiveResponse(handle);
                    length = static_cast<uint32_t>(buffer.size());
                }
                break;
            }
            default: break;
            }
            changed_.notify_all();
        }
    }

    YSSChannelClass& channel_;
    EventClass stop_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int opened_ = 0;
    bool failed_ = false;
    bool closed_ = false;
    Bytes received_;
    std::vector<uint32_t> lengths_;
    std::vector<uint32_t> results_;
    std::vector<uint32_t> confs_;
    std::thread thread_;
};

// A scripted peer: it reads the frames a channel sends through one end of a
// transport pair and sends frames of its own choosing.
class FramePeerC {
public:
    FramePeerC(MemoryTransportC& own, const uint8_t* key) : own_(own), key_(key) {
        own_.SetSink([this](const uint8_t* data, uint32_t length) {
            std::lock_guard<std::mutex> guard(mutex_);
            bytes_.insert(bytes_.end(), data, data + length);
            arrived_.notify_all();
        });
    }
    ~FramePeerC() { own_.SetSink(nullptr); }

    // The next whole frame, or null after ms.
    std::unique_ptr<YSSFrameC> Next(int ms = kHandshakeMs) {
        std::unique_lock<std::mutex> lock(mutex_);
        std::unique_ptr<YSSFrameC> frame;
        arrived_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return (frame = TakeFrame()) != nullptr; });
        return frame;
    }
    // The next frame of this code, skipping others.
    std::unique_ptr<YSSFrameC> NextOf(uint8_t code, int ms = kHandshakeMs) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < deadline) {
            const int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            std::unique_ptr<YSSFrameC> frame = Next(std::max(left, 1));
            if (frame && frame->Code() == code) return frame;
        }
        return nullptr;
    }
    void Send(YSSFrameC& frame, bool spoilCrc = false) {
        frame.SetKey(key_);
        frame.ComputeCRC();
        if (spoilCrc) frame.SetCRC(static_cast<uint16_t>(frame.GetCRC() ^ 0x5555));
        own_.Send(frame.Message(), frame.EncodedLength(), 0, 0, nullptr, nullptr);
    }
    void SendValue(uint8_t code, uint32_t value, bool spoilCrc = false) {
        std::unique_ptr<YSSFrameC> frame = CreateYSSFrame(code);
        static_cast<YSSValueFrameC&>(*frame).Value().Set(value);
        Send(*frame, spoilCrc);
    }

private:
    // Under the lock: a whole frame from the front, taken out.
    std::unique_ptr<YSSFrameC> TakeFrame() {
        if (bytes_.empty()) return nullptr;
        std::unique_ptr<YSSFrameC> frame = CreateYSSFrame(bytes_[0]);
        if (!frame) return nullptr;
        BinaryBufferC in(bytes_.data(), static_cast<unsigned>(bytes_.size()));
        if (frame->DecodeFrom(in) != 0) return nullptr;
        bytes_.erase(bytes_.begin(), bytes_.begin() + frame->EncodedLength());
        return frame;
    }

    MemoryTransportC& own_;
    const uint8_t* key_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    Bytes bytes_;
};

// The link's choice of options: raw stream after the handshake, 512-bit keys, high security.
inline YSSParametersC LinkParameters() {
    YSSParametersC parameters;
    parameters.EncryptData = 1;
    parameters.ModeByte = 1;
    parameters.RSAKeyBits = 512;
    parameters.FlushOnConnect = 0;
    parameters.HighSecurity = 1;
    const uint8_t secret[3] = {0x59, 0x53, 0x53};
    parameters.SetKeyFromData(secret, 3);
    return parameters;
}

inline const RSAKeyC& SharedKey(int which) {
    static RSAKeyC keys[3];
    static bool made = [] {
        for (RSAKeyC& key : keys) key.Generate(512, 3);
        return true;
    }();
    (void)made;
    return keys[which];
}

inline BinaryBufferC PublicDer(const RSAKeyC& key) {
    BinaryBufferC der;
    key.GetPublicDER(der);
    return der;
}

// True when needle occurs in haystack.
inline bool Contains(const Bytes& haystack, const Bytes& needle) {
    return !needle.empty() && std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

// Sends in pieces the size the link uses.
inline void SendAll(YSSChannelClass& channel, const Bytes& data, uint32_t firstHandle = 1) {
    uint32_t handle = firstHandle;
    for (size_t offset = 0; offset < data.size(); offset += 4000)
        channel.Send(data.data() + offset, static_cast<uint32_t>(std::min<size_t>(4000, data.size() - offset)), handle++, 0);
}

}  // namespace yss_test
