/*
 * Moves freed records from the caller's thread back to the engine's. Give collects them in given_,
 * full batches pass through shared_ under the lock, and NewRecord refills spare_ from there.
 * given_ and spare_ need no lock, as each belongs to one thread.
 */
#include "net/rpc/YRPCRecordPoolC.h"

#include "net/rpc/YRPCCodes.h"
#include "net/rpc/YRPCResultItemC.h"

YRPCRecordPoolC::~YRPCRecordPoolC() { Clear(); }

void YRPCRecordPoolC::Clear() {
    while (sharedCount_ > 0) delete shared_[--sharedCount_];
    while (givenCount_ > 0) delete given_[--givenCount_];
    while (spareCount_ > 0) delete spare_[--spareCount_];
}

void YRPCRecordPoolC::Give(YRPCResultItemC* item) {
    if (item == nullptr) return;
    if (item->GetKind() != RES_Record) {
        delete item;
        return;
    }
    given_[givenCount_++] = item;
    if (givenCount_ < kBatch) return;
    // With 230 items shared, a batch of 64 fills the 26 free places and the other 38 are deleted.
    std::lock_guard<std::mutex> guard(lock_);
    while (givenCount_ > 0 && sharedCount_ < kShared) shared_[sharedCount_++] = given_[--givenCount_];
    // More than the engine can use: the rest go.
    while (givenCount_ > 0) delete given_[--givenCount_];
}

YRPCResultItemC* YRPCRecordPoolC::NewRecord(const void* bytes, unsigned length) {
    if (spareCount_ == 0) {
        std::lock_guard<std::mutex> guard(lock_);
        while (sharedCount_ > 0 && spareCount_ < kBatch) spare_[spareCount_++] = shared_[--sharedCount_];
    }
    if (spareCount_ > 0) {
        YRPCResultItemC* item = spare_[--spareCount_];
        if (item->AssignRecord(bytes, length)) return item;
        // The spare could not take the bytes; a new item is tried instead.
        delete item;
    }
    return YRPCResultItemC::NewRecord(bytes, length);
}
