#include "net/rpc/YRPCRecordPoolC.h"

#include "net/rpc/YRPCCodes.h"
#include "net/rpc/YRPCResultItemC.h"

YRPCRecordPoolC::~YRPCRecordPoolC() {
    for (int i = 0; i < sharedCount_; ++i) delete shared_[i];
    for (int i = 0; i < givenCount_; ++i) delete given_[i];
    for (int i = 0; i < spareCount_; ++i) delete spare_[i];
}

void YRPCRecordPoolC::Give(YRPCResultItemC* item) {
    if (item == nullptr) return;
    if (item->GetKind() != RES_Record) {
        delete item;
        return;
    }
    given_[givenCount_++] = item;
    if (givenCount_ < kBatch) return;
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
        delete item;
    }
    return YRPCResultItemC::NewRecord(bytes, length);
}
