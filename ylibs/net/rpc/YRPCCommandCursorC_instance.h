#pragma once

#include <cstdint>
#include <memory>

#include "foundation/CriticalSectionClass.h"
#include "foundation/EventQueueC.h"
#include "foundation/StringC.h"
#include "net/rpc/YRPCConfirmRequestQueueC.h"
#include "net/rpc/YRPCRecordPoolC.h"

class BasicSemClass;
class YRPCClass;
class YRPCCommandCursorC;
class YRPCResultItemC;

using YRPCConfirmRequestQueue = std::shared_ptr<YRPCConfirmRequestQueueC>;

// The state of one call on the caller's side: its ids, its result items
// (owned, oldest first) and, while attached, the engine that fills it.
class YRPCCommandCursorC_instance {
public:
    YRPCCommandCursorC_instance();
    ~YRPCCommandCursorC_instance();
    YRPCCommandCursorC_instance(const YRPCCommandCursorC_instance&) = delete;
    YRPCCommandCursorC_instance& operator=(const YRPCCommandCursorC_instance&) = delete;

    // Back to a new state for the next call, once no cursor holds this one:
    // items and spare records dropped, confirmations still held handed to
    // the engine.
    void Reset();

    // The next item, or null when none came within ms (ms < 0: no limit);
    // the wait also ends, with null, once stop is signalled. One thread fetches.
    YRPCResultItemC* FetchResult(int ms, BasicSemClass* stop = nullptr);
    // The fetching thread gives back each item it has done with.
    void FreeItem(YRPCResultItemC* item) { records_.Give(item); }
    // Asks the engine to cancel the call while attached; handle is this call's.
    void Cancel(const YRPCCommandCursorC& handle);
    uint8_t GetTransactionId() const;
    uint8_t GetSavedTransactionId() const;

    // The engine's side. Init runs on the calling thread; the items (records,
    // errors, the end) come from the engine's worker alone.
    void Init(YRPCClass* engine, uint8_t transactionId, const YRPCConfirmRequestQueue& confirmations);
    void Detach();
    bool AddRecord(const void* bytes, unsigned length);
    // Held back up to kAnnounceBatch items; Announce hands them over and
    // wakes the caller.
    bool QueueRecord(const void* bytes, unsigned length);
    void Announce();
    bool AddError(int code, const StringC& text);
    bool AddFin();

private:
    static constexpr int kAnnounceBatch = 64;
    static constexpr int kConfirmBatch = 64;

    bool Add(YRPCResultItemC* item);
    void PutQueued();
    YRPCResultItemC* TakeItem();
    void RequestConfirmation(bool record);
    void AnnounceConfirmations();
    void PutConfirmations(YRPCConfirmRequestQueueC* confirmations);
    bool WaitForItem(int ms, BasicSemClass* stop);

    // Guards the ids, the engine and the queue reference. Held while a cancel
    // is sent, so that a detaching engine cannot reuse the id before it goes out.
    mutable CriticalSectionClass lock_;
    uint8_t transactionId_ = 0;
    uint8_t savedTransactionId_ = 0;
    EventQueueC<YRPCResultItemC*> items_;
    YRPCRecordPoolC records_;
    YRPCResultItemC* queued_[kAnnounceBatch] = {};  // the engine's, not yet in items_
    int queuedCount_ = 0;
    YRPCClass* engine_ = nullptr;
    YRPCConfirmRequestQueue confirmations_;
    int unconfirmed_ = 0;  // records taken and not yet put into the queue

    // The caller's thread takes items out of the queue a batch at a time.
    YRPCResultItemC* taken_[kAnnounceBatch] = {};
    int takenNext_ = 0;
    int takenCount_ = 0;
};
