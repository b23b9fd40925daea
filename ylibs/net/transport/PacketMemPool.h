#pragma once

#include <cstdint>

#include "foundation/CriticalSectionClass.h"
#include "foundation/LinkedListC.h"

// One block of the pool: a fixed buffer shared by the packets that hold it.
struct PacketBlock {
    uint8_t* data;        // allocated with the block, never freed
    uint32_t capacity;    // always PacketMemPool::kBlockSize
    uint32_t length;      // length given to the last Alloc that took the block
    int32_t references;   // packets holding the block; 0 = free
};

// Process-wide pool of reference-counted payload blocks. It only grows;
// blocks are never returned to the heap.
class PacketMemPool {
public:
    static constexpr uint32_t kBlockSize = 4096;

    explicit PacketMemPool(int count);
    PacketMemPool(const PacketMemPool&) = delete;
    PacketMemPool& operator=(const PacketMemPool&) = delete;

    // share null: a free block (a new one when none is free); share set: one
    // more reference on the block holding it. Null when no block can be had
    // or length is above kBlockSize.
    uint8_t* Alloc(uint32_t length, const uint8_t* share);
    // Drops one reference; null does nothing.
    void Free(const uint8_t* data);

    int BlockCount() const;
    // References on the block holding data; -1 when no block holds it.
    int References(const uint8_t* data) const;

private:
    PacketBlock* NewBlock();
    PacketBlock* Find(const uint8_t* data) const;
    PacketBlock* FindFree() const;

    LinkedListC<PacketBlock*> blocks_;  // newest first
    int32_t count_ = 0;
    mutable CriticalSectionClass lock_;
};

// Creates the pool with count blocks unless it exists.
void CreatePacketPool(int count);
// The pool, or null before CreatePacketPool (or when it could not be made).
PacketMemPool* ThePacketPool();
