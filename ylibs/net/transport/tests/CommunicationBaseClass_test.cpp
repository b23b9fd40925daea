/*
 * Checks what transports inherit from their two base classes: the defaults a subclass gets when it
 * adds nothing, how broadcasts reach registered channels and attached users, and how calls turn
 * into queued commands and connection events. The plain base is driven through BareTransport with
 * CountingChannel objects as receivers, the asynchronous one mainly through FakeTransport, whose
 * commands the tests take themselves. Where trace lines are counted, TraceCapture is set up before
 * the calls that write them. Waits use 0 ms, so they report the present state: 3 for signalled, 2
 * for not.
 */
#include "net/transport/CommunicationBaseClass.h"

#include <gtest/gtest.h>

#include <string>

#include "FakeTransport.h"
#include "TraceCapture.h"
#include "foundation/MultBasicSemClass.h"
#include "net/transport/ChannelClass.h"
#include "net/transport/PacketMemPool.h"

namespace {

using nettest::TraceCapture;

// First of a small range of keys: the asynchronous base gives its command queue kKey + 1 and its
// packet queue kKey + 2, and FakeTransport gives its stop event kKey + 3. A second transport needs
// a key clear of that range.
constexpr uintptr_t kKey = 0x7100;

// A transport that supplies only what the base leaves pure.
class BareTransport : public CommunicationBaseClass {
public:
    BareTransport() : CommunicationBaseClass(kKey) {}
    bool GetCommEvent(uint32_t*, uint8_t*) override { return false; }
    bool Connect(const char*) override { return false; }
    bool Listen() override { return false; }
    bool Disconnect() override { return false; }
    bool Close() override { return false; }
    int32_t Send(const uint8_t*, uint32_t, uint32_t, uint32_t, ChannelBaseClass*, uint8_t*) override { return 0; }
};

// A channel that takes a fixed number of bytes and counts what reaches it.
class CountingChannel : public ChannelClass {
public:
    explicit CountingChannel(int32_t takes) : ChannelClass(0, CH_MODE_MESSAGE, 28672), takes_(takes) {}
    // The result ignores the length, so when channels are built with different numbers, a
    // broadcast's result tells which of them it came from.
    int32_t PutData(const uint8_t*, int32_t, uint32_t, uint32_t) override {
        ++puts;
        return takes_;
    }
    void PostDataConf(uint32_t handle) override { confirmed = handle; }
    void PostEOT() override { ++eots; }
    int puts = 0;
    int eots = 0;
    uint32_t confirmed = 0;

private:
    int32_t takes_;
};

}  // namespace

TEST(CommEvents, ChannelEventNames) {
    // 7 and -1 lie just past the two ends of the named codes, where the lookup has to fall back to
    // a fixed text.
    const std::pair<int, const char*> cases[] = {
        {0, "CH_NONE"},   {1, "CH_DATA_IND"}, {2, "CH_DATA_CONF"}, {3, "CH_OPENED"}, {4, "CH_CLOSED"},
        {5, "CH_EOT"},    {6, "CH_CUSTOM"},   {7, "unknown"},      {-1, "unknown"},
    };
    for (const auto& [code, name] : cases) EXPECT_STREQ(ChannelEventName(code), name) << code;
}

TEST(CommunicationBaseClass, ConstructionCreatesThePoolAndKeysTheEvent) {
    BareTransport transport;
    ASSERT_NE(ThePacketPool(), nullptr);
    // A lower bound, because the pool belongs to the whole process and an earlier test may have
    // made it grow beyond 8 blocks.
    EXPECT_GE(ThePacketPool()->BlockCount(), 8);
    EXPECT_EQ(transport.GetHandle()->GetKey(), kKey);
    EXPECT_EQ(transport.Key(), kKey);
}

TEST(CommunicationBaseClass, BaseOperationsTraceAndRefuse) {
    TraceCapture trace;
    BareTransport transport;
    EXPECT_TRUE(transport.SetOptions(nullptr));
    EXPECT_TRUE(transport.GetOptions(nullptr));
    CommunicationBaseClass* accepted = nullptr;
    EXPECT_FALSE(transport.Accept(&accepted, 1));
    EXPECT_FALSE(transport.OpenChannel(nullptr, nullptr));
    EXPECT_FALSE(transport.CloseChannel(nullptr));
    EXPECT_FALSE(transport.GetChannelInfo(nullptr, nullptr));
    EXPECT_EQ(transport.GetMaxPacketSize(), 4096u);
    EXPECT_STREQ(transport.GetName().CStr(), "<unspecified>");
    struct Case {
        int32_t result;
        const char* line;
    };
    // The calls run while the array is being built, in the order written, so every trace line
    // exists before the loop starts counting. A count of exactly 1 also rules out a call that
    // traces twice.
    const Case cases[] = {
        {transport.Reject(3), "Reject not defined for this class\n"},
        {transport.SendCtrl(1, 2, 3, 4), "CommunicationBaseClass: derived class must implement SendCtrl\n"},
        {transport.EnableRead(), "CommunicationBaseClass: derived class must implement EnableRead\n"},
        {transport.EndOfTransfer(1), "CommunicationBaseClass: derived class must implement EndOfTransfer\n"},
        {transport.Flush(), "CommunicationBaseClass: derived class must implement Flush\n"},
        {transport.ReceiveResponse(5), "ReceiveResponse not defined\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.result, 0) << c.line;
        EXPECT_EQ(trace.Count(c.line), 1) << c.line;
    }
}

TEST(CommunicationBaseClass, BroadcastsVisitNewestFirstAndReturnTheOldestResult) {
    BareTransport transport;
    // With no channel registered there is no result to hand on, so the broadcast returns 0.
    EXPECT_EQ(transport.BroadcastData(reinterpret_cast<const uint8_t*>("x"), 1, 0, 0), 0u);
    CountingChannel first(11), second(22);
    ASSERT_TRUE(transport.RegisterChannel(&first));
    ASSERT_TRUE(transport.RegisterChannel(&second));
    EXPECT_EQ(first.Transport(), &transport);
    // Both channels get the byte, but one result survives, that of the channel registered first:
    // 11, not 22 and not the sum 33.
    EXPECT_EQ(transport.BroadcastData(reinterpret_cast<const uint8_t*>("x"), 1, 0, 0), 11u);
    EXPECT_EQ(first.puts + second.puts, 2);
    transport.BroadcastDataConf(9);
    transport.BroadcastEOT();
    EXPECT_EQ(first.confirmed, 9u);
    EXPECT_EQ(second.confirmed, 9u);
    EXPECT_EQ(first.eots + second.eots, 2);
    // Users are a list of their own.
    CountingChannel user(33);
    ASSERT_TRUE(transport.AttachUser(&user));
    transport.BroadcastDataConfToUsers(4);
    transport.BroadcastDataToUsers(reinterpret_cast<const uint8_t*>("y"), 1);
    EXPECT_EQ(user.confirmed, 4u);
    EXPECT_EQ(user.puts, 1);
    // Still the 9 of the earlier broadcast: the confirmation of 4 went to the users alone.
    EXPECT_EQ(first.confirmed, 9u);
    EXPECT_TRUE(transport.DetachUser(&user));
    // The first detach took the user off the list, so a second one finds nothing and reports
    // false.
    EXPECT_FALSE(transport.DetachUser(&user));
    EXPECT_EQ(user.Transport(), nullptr);
}

TEST(CommunicationBaseClass, ReleaseKeepsTheOrderOfTheRest) {
    BareTransport transport;
    CountingChannel a(1), b(2), c(3), stranger(4);
    for (auto* channel : {&a, &b, &c}) ASSERT_TRUE(transport.RegisterChannel(channel));
    // Setting the pointer by hand makes stranger name this transport without being in its list.
    // The release then returns false but clears the pointer all the same, so a refused channel
    // does not keep pointing at the transport.
    stranger.SetTransport(&transport);
    EXPECT_FALSE(transport.ReleaseChannel(&stranger));
    EXPECT_EQ(stranger.Transport(), nullptr);
    EXPECT_TRUE(transport.ReleaseChannel(&b));
    EXPECT_EQ(b.Transport(), nullptr);
    EXPECT_FALSE(transport.ReleaseChannel(&b));
    // a is still the oldest: its result is the broadcast's.
    EXPECT_EQ(transport.BroadcastData(reinterpret_cast<const uint8_t*>("x"), 1, 0, 0), 1u);
    EXPECT_EQ(b.puts, 0);
    EXPECT_TRUE(transport.ReleaseChannel(&a));
    // With a and b gone, c is the oldest one left, so the result changes from 1 to 3.
    EXPECT_EQ(transport.BroadcastData(reinterpret_cast<const uint8_t*>("x"), 1, 0, 0), 3u);
    EXPECT_TRUE(transport.ReleaseChannel(&c));
    EXPECT_EQ(transport.BroadcastData(reinterpret_cast<const uint8_t*>("x"), 1, 0, 0), 0u);
}

TEST(CommunicationBaseAsynchClass, KeysOfEventCommandQueueAndPacketQueue) {
    FakeTransport transport(kKey, true);
    ASSERT_NE(transport.PacketQueue(), nullptr);
    // One wait set over all three objects, so the key it reports is what tells the sources apart.
    MultBasicSemClass set;
    set.Add(transport.GetHandle());
    set.Add(&transport.CommandQueue());
    set.Add(transport.PacketQueue());
    struct Case {
        const char* what;
        std::function<void()> signal;
        uintptr_t key;
    };
    const uint8_t byte = 1;
    // Each entry signals one source in the way normal use would: a queued connection event, a
    // queued command and a queued packet.
    const Case cases[] = {
        {"own event", [&] { transport.Inject(COMM_CONNECT); }, kKey},
        {"command queue", [&] { transport.Listen(); }, kKey + 1},
        {"packet queue", [&] { transport.PacketQueue()->Put(PacketC(&byte, 1)); }, kKey + 2},
    };
    for (const auto& c : cases) {
        c.signal();
        ASSERT_EQ(set.WaitForAny(0), 3) << c.what;
        EXPECT_EQ(set.GetSignaled(), c.key) << c.what;
        // All three sources are emptied, whichever was signalled. One left set could be reported
        // in the next case in place of that case's own key.
        uint32_t code = 0;
        transport.GetCommEvent(&code, nullptr);
        transport.CommandQueue().Clear();
        transport.PacketQueue()->Clear();
    }
    EXPECT_EQ(set.WaitForAny(0), 2);
    FakeTransport withoutPackets(kKey + 0x10, false);
    EXPECT_EQ(withoutPackets.PacketQueue(), nullptr);
}

TEST(CommunicationBaseAsynchClass, CommEventsComeOutInOrderAndClearTheEvent) {
    FakeTransport transport(kKey);
    uint32_t code = 99;
    uint8_t parameter = 7;
    EXPECT_FALSE(transport.GetCommEvent(&code, &parameter));
    // An empty take overwrites the caller's 99 with COMM_NONE, so a stale code is not mistaken for
    // an event.
    EXPECT_EQ(code, COMM_NONE);
    ASSERT_TRUE(transport.Inject(COMM_CALL_IND));
    ASSERT_TRUE(transport.Inject(COMM_DISCONECTED));
    EXPECT_EQ(transport.CommEventCount(), 2);
    EXPECT_EQ(static_cast<EventClass*>(transport.GetHandle())->Wait(0), 3);
    ASSERT_TRUE(transport.GetCommEvent(&code, &parameter));
    EXPECT_EQ(code, COMM_CALL_IND);
    // One of the two events is still queued, so the handle has to stay set. It is cleared only by
    // the take that empties the queue, as the wait after the second take shows.
    EXPECT_EQ(static_cast<EventClass*>(transport.GetHandle())->Wait(0), 3);
    ASSERT_TRUE(transport.GetCommEvent(&code, &parameter));
    EXPECT_EQ(code, COMM_DISCONECTED);
    // Inject queues its events with parameter 0, which replaces the 7 set above.
    EXPECT_EQ(parameter, 0);
    EXPECT_EQ(static_cast<EventClass*>(transport.GetHandle())->Wait(0), 2);
    // A stray set event is cleared by the empty take.
    static_cast<EventClass*>(transport.GetHandle())->Post();
    EXPECT_FALSE(transport.GetCommEvent(&code, &parameter));
    EXPECT_EQ(static_cast<EventClass*>(transport.GetHandle())->Wait(0), 2);
}

TEST(CommunicationBaseAsynchClass, CallsQueueTheirCommands) {
    FakeTransport transport(kKey);
    ASSERT_TRUE(transport.Connect(nullptr));
    // A null address is accepted and stored as an empty string, so readers of ConnectAddress get a
    // valid string.
    EXPECT_STREQ(transport.ConnectAddress().CStr(), "");
    ASSERT_TRUE(transport.Listen());
    ASSERT_TRUE(transport.Disconnect());
    ASSERT_TRUE(transport.Reject(42));
    EXPECT_EQ(transport.RejectReason(), 42u);
    for (uint32_t expected : {COMM_CMD_CONNECT, COMM_CMD_LISTEN, COMM_CMD_DISCONNECT, COMM_CMD_REJECT}) {
        uint32_t command = 99;
        ASSERT_TRUE(transport.TakeCommand(&command));
        EXPECT_EQ(command, expected);
        // LastCommand follows the takes, not the calls: four commands were queued before the first
        // was taken, yet it names the one just taken.
        EXPECT_EQ(transport.LastCommand(), expected);
    }
    // The queue is empty by now, and a null destination is accepted for that answer.
    EXPECT_FALSE(transport.TakeCommand(nullptr));
}

TEST(CommunicationBaseAsynchClass, AddressLongerThan511IsRefused) {
    FakeTransport transport(kKey);
    const std::string longest(511, 'a');
    ASSERT_TRUE(transport.Connect(longest.c_str()));
    EXPECT_EQ(std::string(transport.ConnectAddress().CStr()), longest);
    // 512 characters are one too many. The refusal has no side effects: the stored address stays
    // the 511 character one, and the count of 1 below shows that no second connect command was
    // queued.
    EXPECT_FALSE(transport.Connect((longest + "b").c_str()));
    EXPECT_EQ(std::string(transport.ConnectAddress().CStr()), longest);
    EXPECT_EQ(transport.CommandQueue().Count(), 1);
}

TEST(CommunicationBaseAsynchClass, CloseDropsQueuedCommandsAndPackets) {
    FakeTransport transport(kKey, true);
    PacketQueueC outgoing;
    transport.SetOutgoingQueue(&outgoing);
    const uint8_t byte = 1;
    outgoing.Put(PacketC(&byte, 1));
    transport.PacketQueue()->Put(PacketC(&byte, 1));
    // This command is still waiting when Close is called, so the first command taken afterwards
    // shows whether it was dropped.
    ASSERT_TRUE(transport.Connect("127.0.0.1,4000"));
    ASSERT_TRUE(transport.Close());
    uint32_t command = 99;
    ASSERT_TRUE(transport.TakeCommand(&command));
    EXPECT_EQ(command, COMM_CMD_CLOSE);
    EXPECT_FALSE(transport.TakeCommand(&command));
    // Close empties the outgoing queue too, although that one belongs to the test and was only
    // lent through SetOutgoingQueue.
    EXPECT_EQ(outgoing.Count(), 0);
    EXPECT_EQ(transport.PacketQueue()->Count(), 0);
}

TEST(CommunicationBaseAsynchClass, SendIsLeftToTheSubclass) {
    TraceCapture trace;
    // Overrides nothing, so Send below reaches the base's own version, which FakeTransport would
    // hide.
    class Plain : public CommunicationBaseAsynchClass {
    public:
        Plain() : CommunicationBaseAsynchClass(kKey, false) {}
    } plain;
    uint8_t closed = 5;
    EXPECT_EQ(plain.Send(nullptr, 0, 0, 0, nullptr, &closed), 0);
    // The flag is written even though nothing is sent: the 5 set above becomes 0, meaning not
    // closed.
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(trace.Count("CommunicationBaseAsynchClass: derived class must implement Send\n"), 1);
}
