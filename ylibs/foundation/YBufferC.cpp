/*
 * Holds the bytes as one contiguous run starting at data_ + head_, with head_ + count_ never past
 * capacity_. Write finds space through MakeRoom, which uses the tail, moves the run to the front
 * or enlarges the block. Read, Discard and Clear all advance the start through DropFront, which
 * also resets the event once nothing is left. The private helpers expect the lock to be held
 * already.
 */
#include "foundation/YBufferC.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/Trace.h"

YBufferC::YBufferC(uintptr_t key, unsigned capacity, int mode, unsigned step)
    : EventClass(key), growable_(mode == 1), step_(step) {
    Init(capacity);
}

YBufferC::YBufferC(unsigned capacity, int mode, unsigned step) : growable_(mode == 1), step_(step) { Init(capacity); }

YBufferC::~YBufferC() { free(data_); }

void YBufferC::Init(unsigned capacity) {
    // When this fails the capacity is 0: a fixed buffer then stores nothing, while a growable one
    // can still allocate at its next write.
    if (capacity > 0) data_ = static_cast<unsigned char*>(malloc(capacity));
    capacity_ = data_ != nullptr ? capacity : 0;
}

void YBufferC::SetWritableEvent(EventClass* writable) {
    CriticalSectionGuardC guard(lock_);
    writable_ = writable;
}

void YBufferC::SetSignalling(bool on) {
    CriticalSectionGuardC guard(lock_);
    signalling_ = on;
    // Qualified, because this class's own Clear would drop the held bytes.
    if (!on) EventClass::Clear();
}

unsigned YBufferC::Count() const {
    CriticalSectionGuardC guard(lock_);
    return count_;
}

unsigned YBufferC::Capacity() const {
    CriticalSectionGuardC guard(lock_);
    return capacity_;
}

unsigned YBufferC::Write(const void* p, unsigned len, int partial) {
    if (p == nullptr) len = 0;
    unsigned stored;
    bool signalling;
    {
        CriticalSectionGuardC guard(lock_);
        signalling = signalling_;
        stored = Store(p, len, partial);
        if (IsFixedWithPartner() && count_ == capacity_) {
            DebugPrintLevel(4, "YBufferC::  evWritable->Clear();\n");
            writable_->Clear();
        }
    }
    if (stored > 0 && signalling) Post();
    return stored;
}

unsigned YBufferC::Store(const void* p, unsigned len, int partial) {
    if (!MakeRoom(len)) {
        if (partial != 1) return 0;
        // With capacity 100 and 90 bytes held, a write of 20 is cut to 10; compacting puts those
        // 10 free bytes behind the held ones.
        len = capacity_ - count_;
        Compact();
    }
    if (len == 0) return 0;
    memcpy(data_ + head_ + count_, p, len);
    count_ += len;
    return len;
}

bool YBufferC::MakeRoom(unsigned len) {
    // Take capacity 100, head_ 30, count_ 50. Twenty bytes fit in the tail; 40 fit a fixed buffer
    // after compacting, but a growable one grows, as head_ is below count_.
    if (len <= capacity_ - head_ - count_) return true;
    // Moving costs no more than the bytes read since the last move.
    if (len <= capacity_ - count_ && (!growable_ || head_ >= count_)) {
        Compact();
        return true;
    }
    return growable_ && Grow(len);
}

void YBufferC::Compact() {
    if (head_ == 0) return;
    if (count_ > 0) memmove(data_, data_ + head_, count_);
    head_ = 0;
}

// Sizes are computed wide: a growth past 4 GB fails instead of wrapping.
bool YBufferC::Grow(unsigned len) {
    // head_ counts because realloc leaves the bytes at their offsets. With 30 + 50 + 40 and step
    // 10, 130 is needed, but half again of 100 gives 150, which wins.
    const uint64_t needed = uint64_t{head_} + count_ + len + step_;
    if (needed > UINT32_MAX) return false;
    const uint64_t wanted = std::min<uint64_t>(std::max<uint64_t>(needed, capacity_ + capacity_ / 2), UINT32_MAX);
    auto* block = static_cast<unsigned char*>(realloc(data_, wanted));
    // On failure realloc keeps the old block, so data_ stays valid and unchanged.
    if (block == nullptr) return false;
    data_ = block;
    capacity_ = static_cast<unsigned>(wanted);
    return true;
}

// n must not exceed count_. An emptied buffer starts again at offset 0, so the next write has the
// whole block without a move.
void YBufferC::DropFront(unsigned n) {
    count_ -= n;
    head_ += n;
    if (count_ > 0) return;
    head_ = 0;
    if (signalling_) EventClass::Clear();
}

unsigned YBufferC::Read(void* p, unsigned max) {
    CriticalSectionGuardC guard(lock_);
    unsigned n = p != nullptr ? std::min(max, count_) : 0;
    if (n > 0) memcpy(p, data_ + head_, n);
    DropFront(n);
    if (IsFixedWithPartner() && count_ < capacity_) {
        DebugPrintLevel(5, "YBufferC::  evWritable->Post();\n");
        writable_->Post();
    }
    return n;
}

unsigned YBufferC::Discard(unsigned n) {
    CriticalSectionGuardC guard(lock_);
    DropFront(std::min(n, count_));
    if (writable_ != nullptr && n > 0) writable_->Post();
    return count_;
}

void YBufferC::Clear() {
    CriticalSectionGuardC guard(lock_);
    DropFront(count_);
    if (IsFixedWithPartner()) writable_->Post();
}
