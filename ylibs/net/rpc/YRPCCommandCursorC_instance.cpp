#include "net/rpc/YRPCCommandCursorC_instance.h"

#include <poll.h>

#include "foundation/BasicSemClass.h"
#include "foundation/PollWait.h"
#include "foundation/Trace.h"
#include "net/rpc/YRPCClass.h"
#include "net/rpc/YRPCCodes.h"
#include "net/rpc/YRPCResultItemC.h"

// The descriptor comes with the state, whether or not a call ever waits on
// it: the descriptors that kept states hold follow their number.
YRPCCommandCursorC_instance::YRPCCommandCursorC_instance() { items_.GetHandle(); }

YRPCCommandCursorC_instance::~YRPCCommandCursorC_instance() {
    DebugPrintLevel(3, "YRPCCommandCursorC_instance::~YRPCCommandCursorC_instance\n");
    Reset();
}

void YRPCCommandCursorC_instance::Reset() {
    while (queuedCount_ > 0) delete queued_[--queuedCount_];
    while (YRPCResultItemC* item = TakeItem()) delete item;
    records_.Clear();  // a kept state holds no record buffers
    AnnounceConfirmations();
    CriticalSectionGuardC guard(lock_);
    confirmations_.reset();
    transactionId_ = 0;
    savedTransactionId_ = 0;
    engine_ = nullptr;
}

bool YRPCCommandCursorC_instance::WaitForItem(int ms, BasicSemClass* stop) {
    if (stop == nullptr) return items_.Wait(ms) == 3;
    pollfd fds[2] = {{items_.GetHandle(), POLLIN, 0}, {stop->GetHandle(), POLLIN, 0}};
    int index = -1;
    return PollWait(fds, 2, ms, &index) == 3 && index == 0;
}

// An item already queued is taken without a wait (and without a stop check).
YRPCResultItemC* YRPCCommandCursorC_instance::FetchResult(int ms, BasicSemClass* stop) {
    YRPCResultItemC* item = TakeItem();
    if (item == nullptr) {
        AnnounceConfirmations();  // the callee may wait for them before it sends more
        if (!WaitForItem(ms, stop) || (item = TakeItem()) == nullptr) return nullptr;
    }
    RequestConfirmation(item->GetKind() == RES_Record);
    return item;
}

// The oldest item: from the batch taken last, else a new batch from the queue.
YRPCResultItemC* YRPCCommandCursorC_instance::TakeItem() {
    if (takenNext_ == takenCount_) {
        takenNext_ = 0;
        takenCount_ = items_.Take(taken_, kAnnounceBatch);
        if (takenCount_ == 0) return nullptr;
    }
    return taken_[takenNext_++];
}

// Records are confirmed in batches that the engine's worker takes on its next
// turn; it is woken for them only when this caller is about to wait, or for
// the end of a call.
void YRPCCommandCursorC_instance::RequestConfirmation(bool record) {
    CriticalSectionGuardC guard(lock_);
    YRPCConfirmRequestQueueC* confirmations = confirmations_.get();
    // No request while the engine says that it sends no confirmations.
    if (confirmations == nullptr || (engine_ != nullptr && !engine_->UseConfirmations())) return;
    DebugPrintLevel(1, "YRPCCommandCursorC_instance::FetchResult notify received at transactionId=%d orginalId=%d\n",
                    transactionId_, savedTransactionId_);
    ++unconfirmed_;
    if (record && unconfirmed_ < kConfirmBatch) return;
    PutConfirmations(confirmations);
    if (!record) confirmations->Flush();
}

void YRPCCommandCursorC_instance::AnnounceConfirmations() {
    CriticalSectionGuardC guard(lock_);
    if (confirmations_ == nullptr) return;
    PutConfirmations(confirmations_.get());
    confirmations_->Flush();
}

// Called under the lock.
void YRPCCommandCursorC_instance::PutConfirmations(YRPCConfirmRequestQueueC* confirmations) {
    if (unconfirmed_ > 0) confirmations->PutUnannounced(savedTransactionId_, unconfirmed_);
    unconfirmed_ = 0;
}

void YRPCCommandCursorC_instance::Cancel(const YRPCCommandCursorC& handle) {
    CriticalSectionGuardC guard(lock_);
    if (engine_ != nullptr) engine_->Cancel(handle);
}

uint8_t YRPCCommandCursorC_instance::GetTransactionId() const {
    CriticalSectionGuardC guard(lock_);
    return transactionId_;
}

uint8_t YRPCCommandCursorC_instance::GetSavedTransactionId() const {
    CriticalSectionGuardC guard(lock_);
    return savedTransactionId_;
}

void YRPCCommandCursorC_instance::Init(YRPCClass* engine, uint8_t transactionId,
                                       const YRPCConfirmRequestQueue& confirmations) {
    CriticalSectionGuardC guard(lock_);
    if (confirmations_ != nullptr) PutConfirmations(confirmations_.get());
    transactionId_ = transactionId;
    savedTransactionId_ = transactionId;
    confirmations_ = confirmations;
    engine_ = engine;
}

void YRPCCommandCursorC_instance::Detach() {
    CriticalSectionGuardC guard(lock_);
    DebugPrintLevel(2, "YRPCCommandCursorC_instance::Detach tid=%d\n", transactionId_);
    transactionId_ = 0;
    engine_ = nullptr;
}

bool YRPCCommandCursorC_instance::Add(YRPCResultItemC* item) {
    PutQueued();  // they came first
    if (item != nullptr && items_.Put(item)) return true;
    delete item;
    return false;
}

bool YRPCCommandCursorC_instance::AddRecord(const void* bytes, unsigned length) {
    return Add(records_.NewRecord(bytes, length));
}

bool YRPCCommandCursorC_instance::QueueRecord(const void* bytes, unsigned length) {
    YRPCResultItemC* item = records_.NewRecord(bytes, length);
    if (item == nullptr) return false;
    queued_[queuedCount_++] = item;
    if (queuedCount_ == kAnnounceBatch) Announce();
    return true;
}

void YRPCCommandCursorC_instance::Announce() {
    PutQueued();
    items_.Announce();
}

// Items that find no node in the queue are lost, as a refused Put loses them.
void YRPCCommandCursorC_instance::PutQueued() {
    if (queuedCount_ == 0) return;
    const int put = items_.PutManyUnannounced(queued_, queuedCount_);
    for (int i = put; i < queuedCount_; ++i) delete queued_[i];
    queuedCount_ = 0;
}

bool YRPCCommandCursorC_instance::AddError(int code, const StringC& text) {
    return Add(YRPCResultItemC::NewError(code, text));
}

bool YRPCCommandCursorC_instance::AddFin() { return Add(YRPCResultItemC::NewFin()); }
