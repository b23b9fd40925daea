/*
 * Tests a byte queue that is itself an event: unless signalling is switched off, it is set while
 * it holds bytes, so a reader can wait on it alone or in a set. A fixed buffer also drives a
 * partner event that tells whether there is room; Write clears it when the buffer fills, and Read,
 * Discard or Clear set it again. A growable buffer enlarges itself instead of refusing bytes. The
 * later tests run both sides in threads, compare with a plain string model and empty a large
 * buffer in small reads.
 */
#include "foundation/YBufferC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "foundation/EventClass.h"
#include "foundation/MultBasicSemClass.h"

namespace {

constexpr int kFixed = 0;
constexpr int kGrowable = 1;

// A wait of 0 ms polls without blocking. A YBufferC can be passed as well, being an EventClass.
bool IsSet(EventClass& event) { return event.Wait(0) == 3; }

// A fixed buffer with its partner event, as a writer thread sets them up.
struct FixedWithPartner {
    // An empty buffer has room, so the partner starts out set.
    explicit FixedWithPartner(unsigned capacity) : buffer(capacity, kFixed, 0) {
        buffer.SetWritableEvent(&writable);
        writable.Post();
    }
    // Declared before buffer and so destroyed after it, since the buffer is given its address.
    EventClass writable;
    YBufferC buffer;
};

}  // namespace

TEST(YBufferC, FullFixedBufferClearsPartnerAndRefusesMore) {
    FixedWithPartner f(8);
    EXPECT_EQ(f.buffer.Write("12345678", 8, 0), 8u);
    EXPECT_FALSE(IsSet(f.writable));
    EXPECT_TRUE(IsSet(f.buffer));
    EXPECT_EQ(f.buffer.Write("9", 1, 0), 0u);
    EXPECT_EQ(f.buffer.Write("9", 1, 1), 0u);
    EXPECT_EQ(f.buffer.Count(), 8u);
}

TEST(YBufferC, PartialWriteStoresWhatFits) {
    struct Case { unsigned held; unsigned len; int partial; unsigned stored; };
    // With 6 of 8 bytes held, 4 more are cut to 2 if partial is 1 and refused outright if it is 0.
    // A value of 2 behaves like 0: 9 bytes for an empty buffer of 8 store nothing.
    const Case cases[] = {{6, 4, 1, 2}, {6, 4, 0, 0}, {6, 2, 0, 2}, {0, 9, 1, 8}, {0, 9, 2, 0}};
    for (const auto& c : cases) {
        YBufferC buffer(8, kFixed, 0);
        buffer.Write("aaaaaaaa", c.held, 0);
        EXPECT_EQ(buffer.Write("bbbbbbbbb", c.len, c.partial), c.stored) << c.held << " " << c.len;
        EXPECT_EQ(buffer.Count(), c.held + c.stored);
    }
    YBufferC buffer(8, kFixed, 0);
    buffer.Write("abcdef", 6, 0);
    buffer.Write("ghij", 4, 1);
    char out[8];
    ASSERT_EQ(buffer.Read(out, sizeof out), 8u);
    EXPECT_EQ(std::string(out, 8), "abcdefgh");
}

TEST(YBufferC, GrowableBufferGrowsByStep) {
    YBufferC buffer(4, kGrowable, 16);
    EXPECT_EQ(buffer.Write("0123456789", 10, 0), 10u);
    // Growth goes to the bytes needed plus the step: 10 + 16 = 26. The next 16 bytes fill that
    // exactly, and the 27th makes it 27 + 16 = 43.
    EXPECT_EQ(buffer.Capacity(), 26u);
    EXPECT_EQ(buffer.Write("abcdefghijklmnop", 16, 0), 16u);
    EXPECT_EQ(buffer.Capacity(), 26u);
    EXPECT_EQ(buffer.Write("x", 1, 0), 1u);
    EXPECT_EQ(buffer.Capacity(), 43u);
    char out[32];
    ASSERT_EQ(buffer.Read(out, sizeof out), 27u);
    EXPECT_EQ(std::string(out, 27), "0123456789abcdefghijklmnopx");
}

TEST(YBufferC, ReadMovesFrontBytesAndTracksEvents) {
    FixedWithPartner f(3);
    f.buffer.Write("xyz", 3, 0);
    char out[100];
    EXPECT_EQ(f.buffer.Read(out, 2), 2u);
    EXPECT_EQ(std::string(out, 2), "xy");
    EXPECT_TRUE(IsSet(f.buffer));
    EXPECT_TRUE(IsSet(f.writable));
    EXPECT_EQ(f.buffer.Read(out, 100), 1u);
    EXPECT_EQ(out[0], 'z');
    EXPECT_FALSE(IsSet(f.buffer));
    EXPECT_EQ(f.buffer.Read(out, 100), 0u);
}

TEST(YBufferC, DiscardDropsFrontAndSetsPartner) {
    for (int mode : {kFixed, kGrowable}) {
        EventClass writable;
        YBufferC buffer(8, mode, 4);
        buffer.SetWritableEvent(&writable);
        buffer.Write("abc", 3, 0);
        // Discard returns the number of bytes still held, here 3 - 1.
        EXPECT_EQ(buffer.Discard(1), 2u);
        EXPECT_TRUE(IsSet(buffer));
        // A growable buffer sets its partner here too, though its Clear does not.
        EXPECT_TRUE(IsSet(writable)) << mode;
        writable.Clear();
        // Dropping 0 bytes leaves the partner as it is, while asking for more than is held, 5 of
        // 2, just empties the buffer.
        EXPECT_EQ(buffer.Discard(0), 2u);
        EXPECT_FALSE(IsSet(writable));
        EXPECT_EQ(buffer.Discard(5), 0u);
        EXPECT_FALSE(IsSet(buffer));
        EXPECT_TRUE(IsSet(writable));
    }
    YBufferC buffer(8, kFixed, 0);
    buffer.Write("abcdef", 6, 0);
    buffer.Discard(4);
    char out[8];
    ASSERT_EQ(buffer.Read(out, 8), 2u);
    EXPECT_EQ(std::string(out, 2), "ef");
}

TEST(YBufferC, ClearEmptiesAndSetsPartnerOfFixedBuffer) {
    FixedWithPartner f(4);
    f.buffer.Write("abcd", 4, 0);
    f.buffer.Clear();
    EXPECT_EQ(f.buffer.Count(), 0u);
    EXPECT_FALSE(IsSet(f.buffer));
    EXPECT_TRUE(IsSet(f.writable));

    EventClass writable;
    YBufferC growable(4, kGrowable, 0);
    growable.SetWritableEvent(&writable);
    growable.Write("ab", 2, 0);
    growable.Clear();
    EXPECT_FALSE(IsSet(growable));
    EXPECT_FALSE(IsSet(writable));
}

TEST(YBufferC, WithBytesReadsWithoutRemoving) {
    YBufferC buffer(8, kFixed, 0);
    buffer.Write("hello", 5, 0);
    std::string seen = buffer.WithBytes(
        [](const unsigned char* data, unsigned count) { return std::string(reinterpret_cast<const char*>(data), count); });
    EXPECT_EQ(seen, "hello");
    EXPECT_EQ(buffer.Count(), 5u);
}

TEST(YBufferC, WakesAWaitSetWhileItHoldsData) {
    EventClass other;
    YBufferC buffer(0x51, 16, kFixed, 0);
    MultBasicSemClass set;
    set.Add(&other);
    set.Add(&buffer);
    EXPECT_EQ(set.Wait(0), 2);
    buffer.Write("a", 1, 0);
    ASSERT_EQ(set.Wait(1000), 3);
    EXPECT_EQ(set.GetSignaled(), 0x51u);
    char c;
    // Taking the last byte clears the buffer's event, so the set has nothing to report.
    buffer.Read(&c, 1);
    EXPECT_EQ(set.Wait(0), 2);
}

// A writer thread pushes a byte stream through a small fixed buffer, waiting on
// the partner event whenever the buffer is full; the reader waits in a set.
TEST(YBufferC, StreamsBetweenThreadsWithPartialWrites) {
    constexpr unsigned kTotal = 200000;
    std::vector<unsigned char> source(kTotal);
    // The added i / 251 keeps the pattern from repeating every 256 bytes, so a lost or doubled
    // chunk shows.
    for (unsigned i = 0; i < kTotal; ++i) source[i] = static_cast<unsigned char>(i * 7 + i / 251);

    // A capacity of 61 is below the usual piece of 97, which forces partial writes.
    FixedWithPartner f(61);
    bool writerStalled = false;
    std::thread writer([&] {
        unsigned sent = 0;
        while (sent < kTotal) {
            unsigned len = std::min(kTotal - sent, 97u);
            unsigned stored = f.buffer.Write(source.data() + sent, len, 1);
            sent += stored;
            // Waiting just after a short write is enough, since such a write has filled the buffer
            // and cleared the partner. If the reader has made room meanwhile, the wait returns at
            // once. The limit turns a missed wake-up into a failure instead of a hang.
            if (stored < len && f.writable.Wait(10000) != 3) {
                writerStalled = true;
                return;
            }
        }
    });

    MultBasicSemClass set;
    set.Add(&f.buffer);
    std::vector<unsigned char> received;
    unsigned char chunk[40];
    while (received.size() < kTotal && set.Wait(10000) == 3) {
        unsigned n = f.buffer.Read(chunk, sizeof chunk);
        received.insert(received.end(), chunk, chunk + n);
    }
    writer.join();
    EXPECT_FALSE(writerStalled);
    EXPECT_TRUE(received == source);
}

// Writes and reads of varying sizes against a plain model: the bytes read,
// those seen in place and the count stay right while the start moves and the
// held bytes move back to the front or the buffer grows.
TEST(YBufferC, KeepsOrderWhileReadsAndWritesInterleave) {
    for (int mode : {kFixed, kGrowable}) {
        YBufferC buffer(64, mode, 8);
        std::string model;
        unsigned next = 0;
        for (unsigned round = 0; round < 3000; ++round) {
            std::string piece;
            // Writes of 0 to 22 bytes outweigh reads of 0 to 18, so the fixed buffer fills up and
            // the other has to grow. The letters run on from piece to piece, which makes a wrong
            // order visible.
            for (unsigned i = 0; i < round % 23; ++i) piece += static_cast<char>('a' + next++ % 26);
            const unsigned stored = buffer.Write(piece.data(), static_cast<unsigned>(piece.size()), 1);
            // The model takes what was stored, not what was offered, so letters cut from a partial
            // write are missing in both.
            model += piece.substr(0, stored);
            if (mode == kGrowable) {
                ASSERT_EQ(stored, piece.size());
            }
            char out[64];
            const unsigned n = buffer.Read(out, round % 19);
            ASSERT_EQ(std::string(out, n), model.substr(0, n)) << mode << " " << round;
            model.erase(0, n);
            ASSERT_EQ(buffer.Count(), model.size());
            const std::string seen = buffer.WithBytes([](const unsigned char* data, unsigned count) {
                return std::string(reinterpret_cast<const char*>(data), count);
            });
            ASSERT_EQ(seen, model);
            ASSERT_EQ(buffer.Wait(0) == 3, !model.empty());
        }
    }
}

// A big buffer taken in small reads, as a decoder takes a long answer: each
// read must not move the rest (that took minutes for these 2 MB).
TEST(YBufferC, SmallReadsOfABigBufferStayCheap) {
    constexpr unsigned kTotal = 2u << 20;
    std::vector<unsigned char> source(kTotal);
    for (unsigned i = 0; i < kTotal; ++i) source[i] = static_cast<unsigned char>(i % 251);
    YBufferC buffer(4096, kGrowable, 128);
    ASSERT_EQ(buffer.Write(source.data(), kTotal, 0), kTotal);
    std::vector<unsigned char> received(kTotal);
    unsigned got = 0;
    // A read of 0 also ends the loop, so a buffer that runs dry early fails the checks below and
    // does not spin forever.
    for (unsigned n = 1; got < kTotal && n > 0; got += n) n = buffer.Read(received.data() + got, 8);
    EXPECT_EQ(got, kTotal);
    EXPECT_TRUE(received == source);
    EXPECT_EQ(buffer.Count(), 0u);
}

TEST(YBufferC, WithoutSignallingTheEventStaysClear) {
    YBufferC buffer(8, kGrowable, 8);
    buffer.Write("ab", 2, 0);
    buffer.SetSignalling(false);
    EXPECT_FALSE(IsSet(buffer)) << "cleared when switched off";
    // Bytes are still stored while signalling is off: 2 + 9 = 11 come out below.
    buffer.Write("cdefghijk", 9, 0);
    EXPECT_FALSE(IsSet(buffer));
    char out[16];
    ASSERT_EQ(buffer.Read(out, sizeof out), 11u);
    EXPECT_EQ(std::string(out, 11), "abcdefghijk");
    buffer.SetSignalling(true);
    buffer.Write("x", 1, 0);
    EXPECT_TRUE(IsSet(buffer));
}
