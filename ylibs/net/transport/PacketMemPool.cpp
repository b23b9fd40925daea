/*
 * Hands out fixed-size buffers and counts the packets that hold each one. Alloc takes a block
 * nobody holds, or adds a holder to a shared one, and the list grows when no block is free; Free
 * only counts down, and a block at 0 can be taken again. Alloc and Free hold the pool's lock
 * around the search and the count, because the private helpers take no lock themselves.
 */
#include "net/transport/PacketMemPool.h"

#include <atomic>
#include <mutex>
#include <new>

#include "foundation/Trace.h"

namespace {

// Atomic because ThePacketPool reads it without the creation mutex.
std::atomic<PacketMemPool*> g_pool{nullptr};

}  // namespace

void CreatePacketPool(int count) {
    static std::mutex creating;
    // Makes the test and the store one step, so two threads starting transports together cannot
    // create two pools.
    std::lock_guard<std::mutex> guard(creating);
    if (g_pool.load()) return;
    // If memory runs out the pointer stays null, and a later call tries again.
    g_pool.store(new (std::nothrow) PacketMemPool(count));
}

PacketMemPool* ThePacketPool() { return g_pool.load(); }

PacketMemPool::PacketMemPool(int count) {
    // No lock is needed, as no other thread can know the pool yet.
    for (int i = 0; i < count; ++i) NewBlock();
}

// A free block at the front of the list; null when memory runs out.
PacketBlock* PacketMemPool::NewBlock() {
    auto* data = new (std::nothrow) uint8_t[kBlockSize];
    if (!data) return nullptr;
    auto* block = new (std::nothrow) PacketBlock{data, kBlockSize, 0, 0};
    // Either failure undoes both allocations; deleting a null block does nothing.
    if (!block || !blocks_.Add(block)) {
        delete block;
        delete[] data;
        return nullptr;
    }
    ++count_;
    return block;
}

PacketBlock* PacketMemPool::Find(const uint8_t* data) const {
    // Compares start addresses, so only the pointer Alloc returned is found, not one into the
    // middle of a buffer.
    for (auto* node = blocks_.Newest(); node; node = node->next)
        if (node->value->data == data) return node->value;
    return nullptr;
}

PacketBlock* PacketMemPool::FindFree() const {
    for (auto* node = blocks_.Newest(); node; node = node->next)
        if (node->value->references == 0) return node->value;
    return nullptr;
}

uint8_t* PacketMemPool::Alloc(uint32_t length, const uint8_t* share) {
    if (length > kBlockSize) {
        DebugPrintLevel(1, "PacketMemPool::Alloc length %u above %u\n", length, kBlockSize);
        return nullptr;
    }
    CriticalSectionGuardC guard(lock_);
    PacketBlock* block = share ? Find(share) : FindFree();
    if (!block) block = NewBlock();
    if (!block) {
        DebugPrintLevel(1, "PacketMemPool::Alloc returnee NULL!\n");
        return nullptr;
    }
    // A fresh packet brings the count to 1 and a copy to 2; two calls of Free make the block free
    // again.
    ++block->references;
    block->length = length;
    return block->data;
}

void PacketMemPool::Free(const uint8_t* data) {
    if (!data) return;
    CriticalSectionGuardC guard(lock_);
    PacketBlock* block = Find(data);
    if (!block) {
        DebugPrintLevel(1, "PacketMemPool::Free: pointer not found\n");
        return;
    }
    // The bytes stay as they are until a later Alloc hands the block out again.
    --block->references;
}

int PacketMemPool::BlockCount() const {
    CriticalSectionGuardC guard(lock_);
    return count_;
}

int PacketMemPool::References(const uint8_t* data) const {
    CriticalSectionGuardC guard(lock_);
    const PacketBlock* block = Find(data);
    return block ? block->references : -1;
}
