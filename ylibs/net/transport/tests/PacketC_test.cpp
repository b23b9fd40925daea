/*
 * Checks packets from the memory block up to the queue. PacketMemPool hands out blocks of 4096
 * bytes with a reference count, PacketC shares a block between its copies, and the two queues hold
 * such copies in order, PacketEventQueueC with an event that is set while it has content. The pool
 * is shared by the whole process, so the tests compare its size with an earlier reading and follow
 * single blocks through References.
 */
#include "net/transport/PacketC.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "FakeTransport.h"
#include "TraceCapture.h"
#include "net/transport/PacketEventQueueC.h"
#include "net/transport/PacketMemPool.h"
#include "net/transport/PacketQueueC.h"

namespace {

using nettest::TraceCapture;

// The bytes rise by 7 and wrap at 256, so shifted or mixed up data shows: seed 1 gives 1, 8, 15,
// and at index 37 the sum 260 is stored as 4.
std::vector<uint8_t> Bytes(size_t n, uint8_t seed = 1) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
    return bytes;
}

std::string Text(const PacketC& packet) {
    return std::string(reinterpret_cast<const char*>(packet.Data()), packet.Length());
}

// Can be called again and again: the tests count on the later calls keeping the same pool and its
// blocks, whatever size it has reached.
PacketMemPool& Pool() {
    CreatePacketPool(8);
    return *ThePacketPool();
}

}  // namespace

TEST(PacketMemPool, GrowsOnlyWhenEveryBlockIsInUseAndNeverShrinks) {
    const int before = Pool().BlockCount();
    const auto bytes = Bytes(100);
    {
        std::vector<std::unique_ptr<PacketC>> alive;
        for (int i = 0; i < 10; ++i) alive.push_back(std::make_unique<PacketC>(bytes.data(), 100));
        // Ten live packets need ten blocks. A pool of 8 grows to 10, while one that an earlier
        // test left at 16 stays at 16.
        EXPECT_EQ(Pool().BlockCount(), std::max(before, 10));
    }
    EXPECT_EQ(Pool().BlockCount(), std::max(before, 10));
    PacketC again(bytes.data(), 100);  // a free block is reused
    EXPECT_EQ(Pool().BlockCount(), std::max(before, 10));
}

TEST(PacketMemPool, FreeOfNullIsSilentAndUnknownPointerIsTraced) {
    TraceCapture trace;
    // An address that did not come from the pool; freeing it must leave a trace line and not
    // change the block count.
    uint8_t outside[4];
    const int blocks = Pool().BlockCount();
    Pool().Free(nullptr);
    EXPECT_TRUE(trace.Lines().empty());
    Pool().Free(outside);
    EXPECT_EQ(trace.Count("PacketMemPool::Free: pointer not found\n"), 1);
    EXPECT_EQ(Pool().BlockCount(), blocks);
}

TEST(PacketMemPool, RefusesLengthAboveBlockSize) {
    EXPECT_EQ(Pool().Alloc(4097, nullptr), nullptr);
    uint8_t* block = Pool().Alloc(4096, nullptr);
    ASSERT_NE(block, nullptr);
    // Alloc hands the block out with one reference already held, so a single Free brings it to 0.
    EXPECT_EQ(Pool().References(block), 1);
    Pool().Free(block);
    EXPECT_EQ(Pool().References(block), 0);
}

TEST(PacketC, CopiesShareOneBlockUntilTheLastIsGone) {
    const auto bytes = Bytes(300);
    // After the data and its length of 300 come handle 5, channel 2 and extra 9, which the copies
    // must carry along.
    auto first = std::make_unique<PacketC>(bytes.data(), 300, 5, 2, 9);
    const uint8_t* block = first->Data();
    PacketC second(*first);
    PacketC third;
    third = second;
    EXPECT_EQ(second.Data(), block);  // shared, not copied
    EXPECT_EQ(third.Data(), block);
    // first, second and third each hold one reference.
    EXPECT_EQ(Pool().References(block), 3);
    first.reset();
    EXPECT_EQ(Pool().References(block), 2);
    EXPECT_EQ(Text(third), std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(third.Handle(), 5u);
    EXPECT_EQ(third.Channel(), 2u);
    EXPECT_EQ(third.Extra(), 9u);
    // Assigning an empty packet gives up the old block: the count goes from 2 to 1, with third as
    // the last holder.
    second = PacketC();
    EXPECT_EQ(Pool().References(block), 1);
    third = third;  // self-assignment keeps the reference
    EXPECT_EQ(Pool().References(block), 1);
    // A refused payload still releases the one held before, which brings the count to 0.
    third.Assign(nullptr, 0);
    EXPECT_EQ(Pool().References(block), 0);
}

TEST(PacketC, EmptyPacketCopySharesNoBlock) {
    PacketC empty(nullptr, 0, 7, 0, 0);
    // A free block with old bytes is waiting in the pool.
    { PacketC stale(Bytes(50).data(), 50); }
    PacketC copy(empty);
    PacketC assigned(Bytes(10).data(), 10);
    // assigned had a block of its own, so this also checks that the old data and length do not
    // survive the assignment.
    assigned = empty;
    EXPECT_EQ(copy.Data(), nullptr);
    EXPECT_EQ(copy.Length(), 0u);
    EXPECT_EQ(copy.Handle(), 7u);
    EXPECT_EQ(assigned.Data(), nullptr);
    EXPECT_EQ(assigned.Length(), 0u);
}

TEST(PacketC, AssignAndPayloadLimits) {
    const auto big = Bytes(5000);
    struct Case {
        const char* name;
        const uint8_t* data;
        uint32_t length;
        bool payload;
        uint32_t lengthAfter;
    };
    // Null data and lengths above 4096 are refused. A length of 0 with real data is a valid
    // payload: it gets a block and reports length 0.
    const Case cases[] = {
        {"null data", nullptr, 20, false, 0},
        {"empty", big.data(), 0, true, 0},
        {"one byte", big.data(), 1, true, 1},
        {"full block", big.data(), 4096, true, 4096},
        {"above the block", big.data(), 4097, false, 0},
        {"far above", big.data(), 5000, false, 0},
    };
    for (const auto& c : cases) {
        // Starts with a payload of 3 bytes, so a refused Assign that kept the old data would show
        // as length 3 instead of 0. The handle has to survive either way.
        PacketC packet(big.data(), 3, 11, 12, 13);
        EXPECT_EQ(packet.Assign(c.data, c.length), c.payload) << c.name;
        EXPECT_EQ(packet.Data() != nullptr, c.payload) << c.name;
        EXPECT_EQ(packet.Length(), c.lengthAfter) << c.name;
        EXPECT_EQ(packet.Handle(), 11u) << c.name;
        if (c.lengthAfter) {
            EXPECT_EQ(0, memcmp(packet.Data(), big.data(), c.lengthAfter)) << c.name;
        }
        // The constructor has to apply the same limits as Assign.
        PacketC built(c.data, c.length);
        EXPECT_EQ(built.Length(), c.lengthAfter) << c.name;
    }
}

TEST(PacketQueueC, FifoWithCountAndHighWaterMark) {
    PacketQueueC queue;
    for (uint32_t handle = 1; handle <= 3; ++handle) {
        // The handle is also the seed, so the first byte of each packet equals its handle and
        // shows that data and handle stayed together.
        const auto bytes = Bytes(10, static_cast<uint8_t>(handle));
        ASSERT_TRUE(queue.Put(PacketC(bytes.data(), 10, handle)));
    }
    PacketC out;
    for (uint32_t handle = 1; handle <= 3; ++handle) {
        ASSERT_TRUE(queue.Get(&out));
        EXPECT_EQ(out.Handle(), handle);
        EXPECT_EQ(out.Data()[0], static_cast<uint8_t>(handle));
    }
    EXPECT_FALSE(queue.Get(&out));
    EXPECT_EQ(queue.Count(), 0);
    // The mark keeps the highest count reached, even though the queue is empty again.
    EXPECT_EQ(queue.HighWaterMark(), 3);
}

TEST(PacketQueueC, PeekThenTakeAndClear) {
    PacketQueueC queue;
    const auto bytes = Bytes(4);
    queue.Put(PacketC(bytes.data(), 4, 1));
    queue.Put(PacketC(bytes.data(), 4, 2));
    {
        // Oldest returns a pointer into the queue, so the lock is held across peek and take;
        // another thread could otherwise remove the packet in between.
        CriticalSectionGuardC guard(queue.Lock());
        ASSERT_NE(queue.Oldest(), nullptr);
        EXPECT_EQ(queue.Oldest()->Handle(), 1u);
        EXPECT_TRUE(queue.TakeOldest());
        EXPECT_EQ(queue.Oldest()->Handle(), 2u);
    }
    EXPECT_EQ(queue.Count(), 1);
    // Only the address is kept, without a reference, so that the count can be checked after Clear.
    const uint8_t* block = queue.Oldest()->Data();
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.Oldest(), nullptr);
    EXPECT_EQ(Pool().References(block), 0);  // the queued copy let its block go
    EXPECT_FALSE(queue.TakeOldest());
}

TEST(PacketEventQueueC, EventFollowsContent) {
    PacketEventQueueC queue(0x5000);
    EXPECT_EQ(queue.GetKey(), 0x5000u);
    EXPECT_EQ(queue.Wait(0), 2);
    const auto bytes = Bytes(8);
    queue.Put(PacketC(bytes.data(), 8, 1));
    queue.Put(PacketC(bytes.data(), 8, 2));
    EXPECT_EQ(queue.Wait(0), 3);
    PacketC out;
    ASSERT_TRUE(queue.Get(&out));
    EXPECT_EQ(out.Handle(), 1u);
    // One packet is left, so the event stays set; the Get that takes the last one clears it.
    EXPECT_EQ(queue.Wait(0), 3);
    ASSERT_TRUE(queue.Get(&out));
    EXPECT_EQ(out.Handle(), 2u);
    EXPECT_EQ(queue.Wait(0), 2);
    EXPECT_FALSE(queue.Get(&out));
    EXPECT_FALSE(queue.Get(nullptr));
    // Puts content back so that Clear has an event to reset, not just an empty queue.
    queue.Put(out);
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_EQ(queue.Wait(0), 2);
}

// Packets cross threads through a queue while both sides copy and drop them.
TEST(PacketEventQueueC, PacketsCrossThreadsIntact) {
    constexpr int kCount = 2000;
    PacketEventQueueC queue(0x6000);
    std::thread producer([&] {
        for (int i = 0; i < kCount; ++i) {
            // Length and seed both follow from i, so the receiver can rebuild the expected bytes
            // from its own count. With i below 2000 the lengths run from 1 to 2000; the seed wraps
            // at 256, so i = 300 uses 44.
            const auto bytes = Bytes(1 + i % 4096, static_cast<uint8_t>(i));
            PacketC packet(bytes.data(), static_cast<uint32_t>(bytes.size()), static_cast<uint32_t>(i));
            // The queue gets a copy while packet still holds the block, so both threads may change
            // the same reference count at about the same time.
            PacketC copy(packet);
            ASSERT_TRUE(queue.Put(copy));
        }
    });
    int received = 0;
    while (received < kCount) {
        ASSERT_EQ(queue.Wait(10000), 3);
        PacketC packet;
        // The event says only that there is content, not how much, so each wake takes packets
        // until the queue is empty.
        while (queue.Get(&packet)) {
            const auto expected = Bytes(1 + received % 4096, static_cast<uint8_t>(received));
            ASSERT_EQ(packet.Handle(), static_cast<uint32_t>(received));
            ASSERT_EQ(packet.Length(), expected.size());
            ASSERT_EQ(0, memcmp(packet.Data(), expected.data(), expected.size()));
            ++received;
        }
    }
    producer.join();
}
