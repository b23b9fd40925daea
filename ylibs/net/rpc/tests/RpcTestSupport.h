#pragma once

// Handlers and a raw peer shared by the engine tests.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/BinaryBufferC.h"
#include "foundation/EventClass.h"
#include "foundation/PollWait.h"
#include "net/rpc/YRPCClass.h"
#include "net/rpc/YRPCCommandHandlerC.h"
#include "net/rpc/YRPCResultItemC.h"
#include "net/transport/ChannelClass.h"

namespace rpctest {

using Bytes = std::vector<uint8_t>;

// Methods of the test handler.
enum : uint8_t {
    kTwoRecords = 1,       // two records "r1" and "r2", then return
    kUntilCancelled = 2,   // wait for the caller's cancel
    kPaced = 3,            // one record, wait for its confirmation, a second record
    kEcho = 4,             // the parameters back as one record
    kConfirmedRun = 5,     // kRunLength records, then wait for a confirmation of each
};

constexpr int kRunLength = 100;

class TestHandler : public YRPCCommandHandlerC {
public:
    explicit TestHandler(int objectId) : objectId_(objectId) {}

    int GetObjectId() override { return objectId_; }

    bool Execute(uint8_t tid, uint8_t method, const BinaryBufferC& parameters) override {
        ++executed;
        YRPCClass* engine = GetEngine();
        if (engine == nullptr) return false;
        switch (method) {
        case kTwoRecords:
            engine->SendCallResp(tid, "r1", 2, DefaultSignalQueue);
            engine->SendCallResp(tid, "r2", 2, DefaultSignalQueue);
            return true;
        case kUntilCancelled:
            if (engine->GetCancelEvent(tid)->Wait(60000) == 3) ++cancelled;
            return true;
        case kPaced: {
            engine->SendCallResp(tid, "p1", 2, DefaultSignalQueue);
            YRPCSignalQueueC* confirmations = engine->GetConfirmationQueue(tid);
            uint32_t word = 1;
            if (confirmations->Wait(20000) == 3 && confirmations->Get(word) && word == 0) ++confirmed;
            engine->SendCallResp(tid, "p2", 2, DefaultSignalQueue);
            return true;
        }
        case kEcho:
            engine->SendCallResp(tid, parameters.Data(), parameters.Length(), DefaultSignalQueue);
            return true;
        case kConfirmedRun: {
            for (int i = 0; i < kRunLength; ++i) engine->SendCallResp(tid, "c", 1, DefaultSignalQueue);
            YRPCSignalQueueC* confirmations = engine->GetConfirmationQueue(tid);
            uint32_t word = 1;
            for (int i = 0; i < kRunLength && confirmations->Wait(20000) == 3; ++i)
                if (confirmations->Get(word) && word == 0) ++confirmed;
            return true;
        }
        default:
            return false;
        }
    }

    std::atomic<int> executed{0};
    std::atomic<int> cancelled{0};
    std::atomic<int> confirmed{0};

private:
    const int objectId_;
};

// What a call gave: the kinds in order and the record texts.
struct Outcome {
    std::vector<unsigned> kinds;
    std::vector<std::string> records;
    std::vector<int> errorCodes;
};

// Takes items until RES_Fin or until none comes within ms.
inline Outcome Collect(YRPCCommandCursorC& cursor, int ms = 10000) {
    Outcome outcome;
    while (YRPCResultItemC* item = cursor.FetchResult(ms)) {
        outcome.kinds.push_back(item->GetKind());
        if (item->GetKind() == RES_Record) {
            const BinaryBufferC& record = item->GetRecord();
            outcome.records.emplace_back(reinterpret_cast<const char*>(record.Data()), record.Length());
        }
        if (item->GetKind() == RES_Error) outcome.errorCodes.push_back(item->GetErrorCode());
        const bool fin = item->GetKind() == RES_Fin;
        cursor.FreeItem(item);
        if (fin) break;
    }
    return outcome;
}

inline std::chrono::milliseconds Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

// The far end of a channel, driven by the test: writes raw bytes, reads what
// the engine wrote.
class RawPeer {
public:
    explicit RawPeer(ChannelClass& channel) : channel_(channel) {}

    void Write(const Bytes& bytes) {
        ASSERT_NE(channel_.Send(bytes.data(), static_cast<uint32_t>(bytes.size()), ++handle_, 0), 0);
    }

    // Exactly n more bytes, or fewer when they do not come within ms.
    Bytes Read(size_t n, int ms = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (pending_.size() < n) {
            Drain();
            if (pending_.size() >= n) break;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            const int fd = channel_.GetHandle()->GetHandle();
            if (left.count() <= 0 || PollWaitOne(fd, static_cast<int>(left.count())) != 3) break;
        }
        Drain();
        const size_t take = std::min(n, pending_.size());
        Bytes out(pending_.begin(), pending_.begin() + static_cast<long>(take));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(take));
        return out;
    }

private:
    void Drain() {
        uint32_t parameter = 0;
        while (channel_.GetEvent(&parameter) != CH_NONE) {
        }
        uint8_t buffer[4096];
        uint32_t length = sizeof buffer;
        while (channel_.Receive(buffer, &length, nullptr, nullptr)) {
            pending_.insert(pending_.end(), buffer, buffer + length);
            length = sizeof buffer;
        }
    }

    ChannelClass& channel_;
    Bytes pending_;
    uint32_t handle_ = 0;
};

// The configuration call an engine makes first: {0: integer 1}.
inline Bytes ConfigCall(uint8_t tid) {
    return {0x00, tid, 0xFF, 0x00, 0x00, 0x0E, 0x00, 0x0C, 0x00, 0x01,
            0x00, 0x00, 0x00, 0x08, 0x0B, 0x00, 0x00, 0x00, 0x00, 0x01};
}

}  // namespace rpctest
