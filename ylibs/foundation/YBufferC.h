#pragma once

#include <cstdint>

#include "foundation/CriticalSectionClass.h"
#include "foundation/EventClass.h"

// Locked first-in first-out byte buffer that is itself an event, set while it
// holds data. A fixed buffer may have a partner event that it sets while it
// has room and clears when it becomes full, so that a writer can wait for room.
// Reads advance a start offset; the bytes move to the front only when a write
// needs the room, so a big buffer read in small pieces costs linear time.
class YBufferC : public EventClass {
public:
    // mode 1: grows on demand by the bytes missing plus step, and by at least
    // half its size; else fixed.
    YBufferC(uintptr_t key, unsigned capacity, int mode, unsigned step);
    // The key is the object itself.
    YBufferC(unsigned capacity, int mode, unsigned step);
    ~YBufferC() override;
    YBufferC(const YBufferC&) = delete;
    YBufferC& operator=(const YBufferC&) = delete;

    // Stores len bytes, or with partial 1 as many as fit; returns the count stored.
    unsigned Write(const void* p, unsigned len, int partial);
    // Moves up to max bytes out from the front; returns the count moved.
    unsigned Read(void* p, unsigned max);
    // Drops up to n bytes from the front; returns the bytes left.
    unsigned Discard(unsigned n);
    // Drops everything.
    void Clear();

    void SetWritableEvent(EventClass* writable);
    // Off: the buffer neither sets nor clears its own event, which saves two
    // kernel calls per write for a buffer that nobody waits on. On at first.
    void SetSignalling(bool on);
    unsigned Count() const;
    unsigned Capacity() const;

    // Runs fn(data, count) under the lock, for decoding in place; the caller
    // then Discards what it consumed.
    template <class Fn>
    auto WithBytes(Fn&& fn) const {
        CriticalSectionGuardC guard(lock_);
        return fn(static_cast<const unsigned char*>(data_ + head_), count_);
    }

private:
    void Init(unsigned capacity);
    unsigned Store(const void* p, unsigned len, int partial);
    bool Grow(unsigned len);
    // Makes len bytes writable after the held ones, moving them to the front
    // when that frees enough (or at least as much as they occupy).
    bool MakeRoom(unsigned len);
    void Compact();
    void DropFront(unsigned n);
    bool IsFixedWithPartner() const { return writable_ != nullptr && !growable_; }

    mutable CriticalSectionClass lock_;
    unsigned char* data_ = nullptr;
    unsigned capacity_ = 0;
    unsigned head_ = 0;  // offset of the oldest byte
    unsigned count_ = 0;
    bool growable_;
    EventClass* writable_ = nullptr;
    unsigned step_;
    bool signalling_ = true;
};
