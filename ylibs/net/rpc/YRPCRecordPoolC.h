#pragma once

#include <array>
#include <mutex>

class YRPCResultItemC;

// Record items that the caller has freed, kept for the engine to fill again:
// their buffers keep their size, so a stream of rows allocates nothing once it
// runs. The caller gives items back and the engine takes them a batch at a
// time, so that the two threads meet at the lock once per batch.
class YRPCRecordPoolC {
public:
    YRPCRecordPoolC() = default;
    ~YRPCRecordPoolC();
    YRPCRecordPoolC(const YRPCRecordPoolC&) = delete;
    YRPCRecordPoolC& operator=(const YRPCRecordPoolC&) = delete;

    // The caller's thread: an item it has done with; items other than
    // records are deleted.
    void Give(YRPCResultItemC* item);
    // The engine's thread: a record item holding the bytes, a spare one when
    // there is one; null when no memory could be had.
    YRPCResultItemC* NewRecord(const void* bytes, unsigned length);
    // Deletes every kept item; for a pool that neither thread uses meanwhile.
    void Clear();

private:
    static constexpr int kBatch = 64;
    static constexpr int kShared = 4 * kBatch;

    std::mutex lock_;
    std::array<YRPCResultItemC*, kShared> shared_{};  // under lock_
    int sharedCount_ = 0;
    std::array<YRPCResultItemC*, kBatch> given_{};  // the caller's
    int givenCount_ = 0;
    std::array<YRPCResultItemC*, kBatch> spare_{};  // the engine's
    int spareCount_ = 0;
};
