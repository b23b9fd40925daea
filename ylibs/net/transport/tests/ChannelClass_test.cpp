/*
 * Drives a channel from both sides: the tests put data and events in as a transport would, and
 * take them out as its user would. In message mode data is queued in packets of up to 4096 bytes,
 * and a nonzero handle on the last packet is confirmed back to the transport. In stream mode bytes
 * go through a ring, and a read from a full ring sends the transport a response. The channel's
 * event tells the user that something is queued. Further tests cover deferred steps, flushing,
 * delivery on a second thread and the order of destruction.
 */
#include "net/transport/ChannelClass.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "EventWaits.h"
#include "FakeTransport.h"
#include "TraceCapture.h"
#include "net/transport/DeferredStepsC.h"

namespace {

using nettest::TraceCapture;

using nettest::TakeEvents;

constexpr uintptr_t kTransportKey = 0x8100;
constexpr uintptr_t kChannelKey = 0x8200;

// Neighbouring bytes differ by 13 modulo 256; with the default seed they run 3, 16, 29. As 13 is
// odd, all 256 values occur before the pattern repeats. Another seed shifts the pattern, which
// tells consecutive messages apart.
std::vector<uint8_t> Bytes(size_t n, uint8_t seed = 3) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 13);
    return bytes;
}

const uint8_t* U(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

EventClass* EventOf(ChannelBaseClass& channel) { return static_cast<EventClass*>(channel.GetHandle()); }

struct Received {
    bool ok;
    std::vector<uint8_t> data;
    uint32_t length;
    uint32_t handle;
    uint32_t extra;
};

// Receives one packet, or up to room bytes in stream mode. length goes in as the space available
// and comes back as the size received, so data is trimmed only on success. handle and extra start
// at 0xFFFF, which keeps an untouched value distinct from a reported 0. With wantHandle false a
// null pointer is passed, which makes Receive confirm the packet itself.
Received Take(ChannelClass& channel, uint32_t room = 4096, bool wantHandle = true) {
    Received r{false, std::vector<uint8_t>(room), room, 0xFFFF, 0xFFFF};
    r.ok = channel.Receive(r.data.data(), &r.length, wantHandle ? &r.handle : nullptr, &r.extra);
    if (r.ok) r.data.resize(r.length);
    return r;
}

// A message-mode channel registered on a fake transport.
struct MessageChannel : ::testing::Test {
    // Declared before the channel, so it is destroyed after it; TearDown has ended the
    // registration by then.
    FakeTransport transport{kTransportKey};
    ChannelClass channel{kChannelKey, CH_MODE_MESSAGE, 28672};
    void SetUp() override { ASSERT_TRUE(transport.RegisterChannel(&channel)); }
    void TearDown() override { transport.ReleaseChannel(&channel); }
};

// What a transport brings in during its step, the owner's step takes when
// that step is over; the event is set for whatever it leaves, and at once
// for a channel without a step.
TEST(ChannelClass, InputOfATransportStepGoesToTheOwnersStepWhenItIsOver) {
    struct Case {
        const char* name;
        bool withStep;
        bool ownerSteps;  // false: the owner is busy, the step takes nothing
        bool setDuringStep;
        bool setAfter;
    };
    // With a stepping owner the event stays unset throughout. A busy owner leaves the data queued,
    // so the event is set once the transport step ends. Without a step there is nothing to defer
    // to, and the event is set immediately.
    for (const Case& c : {Case{"the owner steps", true, true, false, false},
                          Case{"the owner is busy", true, false, false, true},
                          Case{"no step", false, false, true, true}}) {
        SCOPED_TRACE(c.name);
        ChannelClass channel(kChannelKey, CH_MODE_STREAM, 28672);
        std::vector<uint32_t> taken;
        if (c.withStep)
            channel.SetStep([&] {
                if (c.ownerSteps) taken = TakeEvents(channel);
                // Tells the channel whether the step left nothing behind; false is what leads to
                // the event being set afterwards.
                return !channel.EventsQueued();
            });
        {
            // Its lifetime is the transport step. The owner's step runs when it is destroyed at
            // the closing brace, so the event is checked once inside the block and once after it.
            DeferredStepsC transportStep;
            const uint8_t bytes[] = {1, 2, 3};
            EXPECT_EQ(channel.PutData(bytes, sizeof bytes, 0, 0), 3);
            EXPECT_EQ(EventOf(channel)->IsSet(), c.setDuringStep);
        }
        EXPECT_EQ(EventOf(channel)->IsSet(), c.setAfter);
        // The indication is either in taken (1 + 0) or still in the channel (0 + 1). A sum of 2
        // would mean that it was delivered twice, 0 that it was lost.
        EXPECT_EQ(taken.size() + TakeEvents(channel).size(), 1u) << "the data indication is taken exactly once";
    }
}

TEST(ChannelClass, OutsideATransportStepTheEventIsSetAtOnce) {
    ChannelClass channel(kChannelKey, CH_MODE_STREAM, 28672);
    // The channel has a step, but no DeferredStepsC is alive here, so the posted event is not held
    // back.
    channel.SetStep([] { return true; });
    channel.PostOpened();
    EXPECT_TRUE(EventOf(channel)->IsSet());
}

}  // namespace

TEST_F(MessageChannel, TenThousandBytesArriveAsThreePacketsAndOneConfirmation) {
    const auto bytes = Bytes(10000);
    EXPECT_EQ(transport.BroadcastData(bytes.data(), 10000, 77, 3), 10000u);
    // 10000 is cut into 4096 + 4096 + 1808. The handle travels on the last piece alone, so the
    // user confirms the whole message once, after its end has arrived; extra is repeated on all
    // three.
    const uint32_t lengths[] = {4096, 4096, 1808};
    const uint32_t handles[] = {0, 0, 77};
    size_t offset = 0;
    for (int i = 0; i < 3; ++i) {
        uint32_t parameter = 99;
        EXPECT_EQ(channel.GetEvent(&parameter), CH_DATA_IND) << i;
        Received r = Take(channel);
        ASSERT_TRUE(r.ok) << i;
        EXPECT_EQ(r.length, lengths[i]);
        EXPECT_EQ(r.handle, handles[i]);
        EXPECT_EQ(r.extra, 3u);
        EXPECT_EQ(0, memcmp(r.data.data(), bytes.data() + offset, r.length)) << i;
        offset += r.length;
    }
    EXPECT_EQ(channel.GetEvent(nullptr), CH_NONE);
    // In these tests Wait(0) gives 3 for a set event and 2 for one that is not. Taking the last
    // queued event must have reset it.
    EXPECT_EQ(EventOf(channel)->Wait(0), 2);
    EXPECT_TRUE(transport.Responses().empty());  // nothing confirmed before the user does
    EXPECT_TRUE(channel.ReceiveResponse(77));
    EXPECT_EQ(transport.Responses(), std::vector<uint32_t>{77});
    EXPECT_FALSE(Take(channel).ok);
}

TEST(ChannelClass, MessageQueueLimitFollowsTheSize) {
    struct Case {
        uint32_t size;
        int accepted;
    };
    // The limit is the size divided by 4096: 28672 gives 7 and 8192 gives 2. Sizes below 4096,
    // where the division would give 0, get 7 instead.
    const Case cases[] = {{28672, 7}, {4095, 7}, {0, 7}, {8192, 2}, {4096, 1}};
    for (const auto& c : cases) {
        ChannelClass channel(kChannelKey, CH_MODE_MESSAGE, c.size);
        EXPECT_EQ(channel.MaxPackets(), c.accepted) << c.size;
        for (int i = 0; i < c.accepted; ++i) EXPECT_EQ(channel.PutData(U("abc"), 3, 0, 0), 3) << c.size;
        EXPECT_EQ(channel.PutData(U("abc"), 3, 0, 0), 0) << c.size << ": one put too many is refused";
        Received r = Take(channel);  // room again after one is taken
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(channel.PutData(U("abc"), 3, 0, 0), 3) << c.size;
    }
}

TEST(ChannelClass, LimitIsCheckedOnceOnEntry) {
    ChannelClass channel(kChannelKey, CH_MODE_MESSAGE, 28672);
    // Six packets are one below the limit of 7, so the next put is still admitted.
    for (int i = 0; i < 6; ++i) channel.PutData(U("a"), 1, 0, 0);
    const auto bytes = Bytes(10000);
    // Admission is decided before cutting: once let in, all three pieces are queued even though
    // they pass the limit, because a message cut off halfway would never deliver its handle.
    EXPECT_EQ(channel.PutData(bytes.data(), 10000, 1, 0), 10000);  // takes the queue to 9
    EXPECT_EQ(channel.PutData(U("a"), 1, 0, 0), 0);
    int packets = 0;
    while (Take(channel).ok) ++packets;
    EXPECT_EQ(packets, 9);
}

TEST(ChannelClass, MessagesAreCutIntoPiecesOfAtMost4096) {
    struct Case {
        int32_t length;
        int32_t result;
        std::vector<uint32_t> pieces;
    };
    // A length of 0 makes one empty packet, while a negative length makes none. 4097 is the first
    // length that needs a second piece.
    const Case cases[] = {
        {0, 0, {0}},  // an empty message still carries its handle
        {1, 1, {1}},
        {4096, 4096, {4096}},
        {4097, 4097, {4096, 1}},
        {-1, 0, {}},
    };
    const auto bytes = Bytes(5000);
    for (const auto& c : cases) {
        ChannelClass channel(kChannelKey, CH_MODE_MESSAGE, 28672);
        EXPECT_EQ(channel.PutData(bytes.data(), c.length, 9, 0), c.result) << c.length;
        std::vector<uint32_t> pieces;
        for (Received r = Take(channel); r.ok; r = Take(channel)) {
            pieces.push_back(r.length);
            // Pieces before the last carry 0, which tells the receiver that more of the message
            // follows.
            EXPECT_EQ(r.handle, pieces.size() == c.pieces.size() ? 9u : 0u) << c.length;
        }
        EXPECT_EQ(pieces, c.pieces) << c.length;
    }
}

TEST_F(MessageChannel, TooSmallBufferLeavesThePacketAndSaysTheLengthNeeded) {
    TraceCapture trace;
    const auto bytes = Bytes(3000);
    channel.PutData(bytes.data(), 3000, 4, 0);
    uint8_t small[100];
    uint32_t length = sizeof small;
    uint32_t handle = 0;
    // The failed call changes length from 100 to the 3000 needed and leaves the packet at the head
    // of the queue, so the same variable can size the next attempt.
    EXPECT_FALSE(channel.Receive(small, &length, &handle, nullptr));
    EXPECT_EQ(length, 3000u);
    EXPECT_EQ(trace.Count("Packet.Length(3000) > DataLength(100)\n"), 1);
    Received r = Take(channel, length);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.data, bytes);
    EXPECT_EQ(r.handle, 4u);
    // Receiving with a handle pointer leaves the confirmation to the caller, and none was given
    // here.
    EXPECT_TRUE(transport.Responses().empty());
}

TEST_F(MessageChannel, ReceiveWithoutHandlePointerConfirmsAtOnce) {
    channel.PutData(U("hello"), 5, 5, 0);
    channel.PutData(U("plain"), 5, 0, 0);
    // With no handle to give back, the caller could not confirm later, so Receive does it.
    EXPECT_TRUE(Take(channel, 4096, false).ok);
    EXPECT_EQ(transport.Responses(), std::vector<uint32_t>{5});
    EXPECT_TRUE(Take(channel, 4096, false).ok);  // handle 0 needs no confirmation
    EXPECT_EQ(transport.Responses(), std::vector<uint32_t>{5});
}

TEST_F(MessageChannel, ConfirmationsFollowReceiveOrder) {
    TraceCapture trace;
    channel.PutData(U("one"), 3, 1, 0);
    channel.PutData(U("two"), 3, 2, 0);
    ASSERT_TRUE(Take(channel).ok);
    ASSERT_TRUE(Take(channel).ok);
    EXPECT_TRUE(channel.ReceiveResponse(0));  // touches nothing
    // Handle 1 was received first and is still unconfirmed, so 2 is refused. The trace counts both
    // as waiting.
    EXPECT_FALSE(channel.ReceiveResponse(2));
    EXPECT_EQ(trace.Count("-- Channel error: ReceiveResponse for unexpected handle 2. Expected: 1. In queue: 2\n"),
              1);
    // The out-of-order confirmation took nothing: 1 and then 2 still confirm.
    EXPECT_TRUE(channel.ReceiveResponse(1));
    EXPECT_TRUE(channel.ReceiveResponse(2));
    // Both confirmations have been used up, so this one finds the queue empty, which is traced
    // differently from a wrong handle.
    EXPECT_FALSE(channel.ReceiveResponse(2));
    EXPECT_EQ(trace.Count("-- Channel error: ReceiveResponse Get failed\n"), 1);
    EXPECT_EQ(transport.Responses(), (std::vector<uint32_t>{1, 2}));
}

TEST(ChannelClass, WithoutTransportForwardingGivesNothing) {
    TraceCapture trace;
    ChannelClass channel(kChannelKey, CH_MODE_MESSAGE, 28672);
    // With no transport registered, the forwarding calls return 0 or false instead of following a
    // null pointer.
    EXPECT_EQ(channel.Send(U("x"), 1, 0, 0), 0);
    EXPECT_FALSE(channel.Open(nullptr));
    EXPECT_FALSE(channel.GetInfo(nullptr));
    EXPECT_FALSE(channel.Close());
    EXPECT_EQ(channel.Flush(), 0);
    EXPECT_EQ(channel.EnableRead(), 0);
    EXPECT_EQ(channel.EndOfTransfer(1), 0);
    EXPECT_EQ(channel.GetMaxPacketSize(), 0u);
    // Putting and receiving work on the channel's own queue and need no transport; the
    // confirmation does, and fails below.
    channel.PutData(U("x"), 1, 6, 0);
    ASSERT_TRUE(Take(channel).ok);
    EXPECT_FALSE(channel.ReceiveResponse(6));
    EXPECT_EQ(trace.Count("-- Channel error: Transport NULL in ReceiveResponse\n"), 1);
}

TEST_F(MessageChannel, ForwardsToItsTransport) {
    EXPECT_EQ(channel.Send(U("abc"), 3, 8, 2), 3);
    const auto sent = transport.SentData();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data, "abc");
    EXPECT_EQ(sent[0].handle, 8u);
    EXPECT_EQ(sent[0].extra, 2u);
    // The transport is told which channel the data came from.
    EXPECT_EQ(sent[0].from, &channel);
    EXPECT_EQ(channel.GetMaxPacketSize(), 4096u);
    EXPECT_EQ(channel.Flush(), 1);
    EXPECT_EQ(transport.Flushes(), 1);
}

TEST(ChannelClass, EventsComeOutOldestFirstWithTheirParameters) {
    ChannelClass channel(kChannelKey, CH_MODE_MESSAGE, 28672);
    uint32_t parameter = 99;
    EXPECT_EQ(channel.GetEvent(&parameter), CH_NONE);
    EXPECT_EQ(EventOf(channel)->Wait(0), 2);
    channel.PostOpened();
    // The events posted without a value must come out with parameter 0, overwriting the 99 or
    // whatever the previous event left.
    channel.PostDataConf(12);
    channel.PostEOT();
    channel.PostEvent(CH_CUSTOM, 7);
    channel.PostClosed();
    EXPECT_EQ(EventOf(channel)->Wait(0), 3);
    const std::pair<uint32_t, uint32_t> expected[] = {
        {CH_OPENED, 0}, {CH_DATA_CONF, 12}, {CH_EOT, 0}, {CH_CUSTOM, 7}, {CH_CLOSED, 0}};
    for (const auto& [code, value] : expected) {
        // The event stays set while anything is queued, so a user who takes one event per wait
        // does not miss the rest. It is reset after the fifth.
        EXPECT_EQ(EventOf(channel)->Wait(0), 3);
        EXPECT_EQ(channel.GetEvent(&parameter), code);
        EXPECT_EQ(parameter, value);
    }
    EXPECT_EQ(EventOf(channel)->Wait(0), 2);
}

TEST_F(MessageChannel, FlushDropsDataUpToTheFirstOtherEvent) {
    const auto bytes = Bytes(5000);
    // 5000 bytes become 4096 + 904.
    channel.PutData(bytes.data(), 5000, 1, 0);  // two packets, two CH_DATA_IND
    channel.PostClosed();
    channel.PutData(U("late"), 4, 2, 0);
    // Flush drops all queued packets, including the one behind CH_CLOSED, but removes data
    // indications only up to that event. A user can therefore see a CH_DATA_IND with nothing to
    // receive.
    EXPECT_EQ(channel.Flush(), 1);
    EXPECT_EQ(transport.Flushes(), 1);
    EXPECT_FALSE(Take(channel).ok);
    EXPECT_EQ(channel.GetEvent(nullptr), CH_CLOSED);
    EXPECT_EQ(channel.GetEvent(nullptr), CH_DATA_IND);  // behind the stop: stays, its data is gone
    EXPECT_EQ(channel.GetEvent(nullptr), CH_NONE);
    // With nothing queued, Flush leaves the events alone.
    channel.PostOpened();
    channel.Flush();
    EXPECT_EQ(channel.GetEvent(nullptr), CH_OPENED);
}

TEST(ChannelClass, StreamModeFillsTheRingAndResumesTheTransportWhenFull) {
    FakeTransport transport(kTransportKey);
    ChannelClass channel(kChannelKey, CH_MODE_STREAM, 10);
    transport.RegisterChannel(&channel);
    EXPECT_EQ(channel.PutData(U("abcdefgh"), 8, 0, 0), 8);
    // 8 of the 10 bytes are used, so 2 of these 5 fit. The return value tells the transport how
    // much it still has to offer.
    EXPECT_EQ(channel.PutData(U("ijklm"), 5, 0, 0), 2);
    EXPECT_EQ(channel.PutData(U("n"), 1, 0, 0), 0);
    EXPECT_EQ(channel.BytesAvailable(), 10u);
    // One indication per accepted put, although both puts now form a single run of bytes.
    EXPECT_EQ(channel.GetEvent(nullptr), CH_DATA_IND);
    EXPECT_EQ(channel.GetEvent(nullptr), CH_DATA_IND);
    EXPECT_EQ(channel.GetEvent(nullptr), CH_NONE);  // the refused put raised nothing
    Received first = Take(channel, 4);
    ASSERT_TRUE(first.ok);
    EXPECT_EQ(std::string(first.data.begin(), first.data.end()), "abcd");
    // Stream mode has no message handles; here 1 says that the ring was full before this read. The
    // same 1 goes to the transport as a response, so it knows there is room again.
    EXPECT_EQ(first.handle, 1u);  // the buffer had been full
    EXPECT_EQ(first.extra, 0u);
    EXPECT_EQ(transport.Responses(), std::vector<uint32_t>{1});
    Received rest = Take(channel, 100);
    ASSERT_TRUE(rest.ok);
    EXPECT_EQ(std::string(rest.data.begin(), rest.data.end()), "efghij");
    // The first read left 6 of 10 bytes, so the ring was no longer full and no second response is
    // sent.
    EXPECT_EQ(rest.handle, 0u);
    EXPECT_EQ(transport.Responses(), std::vector<uint32_t>{1});
    Received none = Take(channel, 100);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.length, 0u);
    EXPECT_TRUE(channel.ReceiveResponse(3));  // stream mode forwards any handle
    EXPECT_EQ(transport.Responses(), (std::vector<uint32_t>{1, 3}));
    EXPECT_EQ(channel.PutData(U("x"), -5, 0, 0), 0);
    transport.ReleaseChannel(&channel);
}

// The transport's thread delivers while the user's thread receives and confirms.
TEST_F(MessageChannel, DeliveryAndReceiveRunOnTwoThreads) {
    constexpr int kMessages = 300;
    std::thread deliverer([&] {
        for (int i = 0; i < kMessages; ++i) {
            // Lengths run from 1 to 5995, so a message takes one or two packets. A length is never
            // 0, which lets a return of 0 from BroadcastData mean a refusal; the handle i + 1 is
            // never 0 either, as that would mark an unfinished message.
            const auto bytes = Bytes(1 + (i * 37) % 6000, static_cast<uint8_t>(i));
            // A full queue refuses; offer the same data again later, as a transport does.
            while (transport.BroadcastData(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                           static_cast<uint32_t>(i + 1), 0) == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    int message = 0;
    std::vector<uint8_t> assembled;
    while (message < kMessages) {
        ASSERT_EQ(EventOf(channel)->Wait(10000), 3);
        // There is one CH_DATA_IND per packet, so each one taken allows one Take.
        if (channel.GetEvent(nullptr) != CH_DATA_IND) continue;
        Received r = Take(channel);
        ASSERT_TRUE(r.ok);
        assembled.insert(assembled.end(), r.data.begin(), r.data.end());
        // A first piece of a longer message: keep its bytes and wait for the piece with the
        // handle.
        if (r.handle == 0) continue;
        ASSERT_EQ(r.handle, static_cast<uint32_t>(message + 1));
        // The expected bytes are rebuilt from the message number, which must use the same length
        // and seed as the deliverer.
        ASSERT_EQ(assembled, Bytes(1 + (message * 37) % 6000, static_cast<uint8_t>(message)));
        ASSERT_TRUE(channel.ReceiveResponse(r.handle));
        assembled.clear();
        ++message;
    }
    // After the join the deliverer no longer touches the transport, and the confirmations can be
    // counted.
    deliverer.join();
    EXPECT_EQ(transport.Responses().size(), static_cast<size_t>(kMessages));
}

TEST(ChannelClass, EitherSideMayBeDeletedFirst) {
    ChannelClass survivor(kChannelKey, CH_MODE_MESSAGE, 28672);
    {
        FakeTransport transport(kTransportKey);
        // Declared after the transport and so destroyed before it, while still registered.
        ChannelClass gone(kChannelKey + 1, CH_MODE_MESSAGE, 28672);
        transport.RegisterChannel(&survivor);
        transport.RegisterChannel(&gone);
        {
            ChannelClass brief(kChannelKey + 2, CH_MODE_MESSAGE, 28672);
            transport.RegisterChannel(&brief);
        }  // left the transport's list on its way out
        // Two channels are registered, yet the result is the 1 byte sent, not a sum over the
        // channels.
        EXPECT_EQ(transport.BroadcastData(U("x"), 1, 0, 0), 1u);
        EXPECT_TRUE(Take(survivor).ok);
    }  // the transport goes while survivor is still registered
    // The transport clears the pointer in channels still registered when it goes, so the later
    // Send gives 0 rather than reaching a destroyed object.
    EXPECT_EQ(survivor.Transport(), nullptr);
    EXPECT_EQ(survivor.Send(U("x"), 1, 0, 0), 0);
}
