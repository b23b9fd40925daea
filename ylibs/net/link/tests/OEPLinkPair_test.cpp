/*
 * Joins two real links, client and server, and sends user data through both of them. Each test
 * creates the channels before the pair, connects the pair and opens port 11, with the server
 * listening before the client calls. Messages are then cut into frames by the sending link,
 * received piece by piece and confirmed back to the sender by handle. The tests compare the bytes
 * and confirmations at both ends, and the last one measures what an idle pair costs.
 */
#include <gtest/gtest.h>

#include <thread>

#include "OEPTestSupport.h"

namespace {

using namespace oeptest;

class OEPLinkPairTest : public LinkTest {};

// Opens port 11: call mode on the client, listen mode on the server.
void OpenPort11(LinkPairC& pair, UserChannelC& caller, UserChannelC& listener) {
    ASSERT_TRUE(pair.serverLink->RegisterChannel(&listener.channel));
    ASSERT_TRUE(pair.clientLink->RegisterChannel(&caller.channel));
    // The listener opens first, so that the call finds a listening channel on the port when its
    // request arrives.
    ASSERT_TRUE(listener.Open(11, OEP_OPEN_LISTEN));
    ASSERT_TRUE(caller.Open(11, OEP_OPEN_CALL));
    ASSERT_TRUE(caller.WaitFor(CH_OPENED));
    ASSERT_TRUE(listener.WaitFor(CH_OPENED));
}

TEST_F(OEPLinkPairTest, TenThousandBytesCrossInThreeFramesAndAreConfirmed) {
    auto channels = std::make_unique<UserChannelC[]>(2);  // outlive the links they are registered on
    UserChannelC& caller = channels[0];
    UserChannelC& listener = channels[1];
    auto pairHolder = std::make_unique<LinkPairC>(TestOptions(), TestOptions());
    LinkPairC& pair = *pairHolder;
    ASSERT_TRUE(pair.Connect());
    EXPECT_EQ(pair.clientLink->GetState(), OEP_ONLINE_S);
    EXPECT_EQ(pair.serverLink->GetState(), OEP_ONLINE_S);
    OpenPort11(pair, caller, listener);
    EXPECT_EQ(pair.clientLink->GetPortConnections(11), 1u);
    EXPECT_EQ(pair.serverLink->GetPortConnections(11), 1u);

    const Bytes message = Pattern(10000);
    ASSERT_EQ(caller.Send(message, 77), 1);
    Bytes received;
    std::vector<size_t> pieces;
    ASSERT_TRUE(Eventually([&] {
        Bytes piece;
        // Each piece received is also confirmed to the link, which is what lets the sender's
        // CH_DATA_CONF follow later.
        while (listener.ReceiveOne(&piece)) {
            pieces.push_back(piece.size());
            received.insert(received.end(), piece.begin(), piece.end());
        }
        listener.TakeEventsUntil(CH_NONE);
        return received.size() >= message.size();
    }));
    // A frame carries at most 4091 bytes, so 10000 splits into 4091 + 4091 + 1818, and each frame
    // reaches the user as a packet of its own.
    EXPECT_EQ(pieces, (std::vector<size_t>{4091, 4091, 1818}));
    EXPECT_EQ(received, message);
    ASSERT_TRUE(caller.WaitFor(CH_DATA_CONF));
    // Three frames, but one confirmation: it stands for the whole message and carries the handle
    // given to Send.
    EXPECT_EQ(caller.confirmed, std::vector<uint32_t>{77});

    EXPECT_STREQ(listener.Info().History.CStr(), "Listen\nOpened\n");

    // Releasing the caller's channel closes the other side too; the listener's history names the
    // CLOSE_REQ as the cause.
    EXPECT_TRUE(pair.clientLink->ReleaseChannel(&caller.channel));
    EXPECT_TRUE(listener.WaitFor(CH_CLOSED));
    EXPECT_STREQ(listener.Info().History.CStr(), "Listen\nOpened\nChannelClosed: CLOSE_REQ received\n\n");
    EXPECT_TRUE(pair.serverLink->ReleaseChannel(&listener.channel));
}

// Sends out in messages of up to 10000 bytes (each waits for room in the
// window) and takes what arrives, until both are done or the time is up.
void Pump(UserChannelC& end, const Bytes& out, Bytes* in, size_t expected, int* refusals) {
    size_t sent = 0;
    uint32_t handle = 1;
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    // Runs on until both directions are done: an end that stopped receiving after its last send
    // would leave the other one with a full window. At the deadline the loop just ends, and the
    // test's comparisons report what is missing.
    while ((sent < out.size() || in->size() < expected) && Clock::now() < deadline) {
        bool progress = false;
        if (sent < out.size()) {
            const size_t size = std::min<size_t>(10000, out.size() - sent);
            const Bytes message(out.begin() + sent, out.begin() + sent + size);
            // A refused message changes neither sent nor handle, so the next round offers the same
            // bytes again under the same handle. Handles therefore run from 1 without gaps.
            if (end.Send(message, handle) > 0) {
                sent += size;
                ++handle;
                progress = true;
            } else {
                ++*refusals;
            }
        }
        Bytes piece;
        while (end.ReceiveOne(&piece)) {
            in->insert(in->end(), piece.begin(), piece.end());
            progress = true;
        }
        end.TakeEventsUntil(CH_NONE);
        // Waits only when a round neither sent nor received anything. The 100 ms limit makes the
        // loop look at the deadline again even without a signal.
        if (!progress) Signalled(end.channel.GetHandle(), 100);
    }
}

TEST_F(OEPLinkPairTest, OneMegabyteCrossesBothWaysWithinTheWindow) {
    auto channels = std::make_unique<UserChannelC[]>(2);  // outlive the links they are registered on
    UserChannelC& caller = channels[0];
    UserChannelC& listener = channels[1];
    auto pairHolder = std::make_unique<LinkPairC>(TestOptions(), TestOptions());
    LinkPairC& pair = *pairHolder;
    ASSERT_TRUE(pair.Connect());
    OpenPort11(pair, caller, listener);

    const Bytes up = Pattern(1 << 20, 1);
    const Bytes down = Pattern(1 << 20, 2);
    Bytes atServer, atClient;
    int clientRefusals = 0, serverRefusals = 0;
    // The server needs its own thread because both ends must receive while they send. What it
    // writes through the captured references is read only after the join.
    std::thread server([&] { Pump(listener, down, &atServer, up.size(), &serverRefusals); });
    Pump(caller, up, &atClient, down.size(), &clientRefusals);
    server.join();

    EXPECT_TRUE(atServer == up);
    EXPECT_TRUE(atClient == down);
    // Which side meets a full window depends on timing, so only the sum is checked.
    EXPECT_GT(clientRefusals + serverRefusals, 0) << "the window held the senders back";
    ASSERT_TRUE(Eventually([&] {
        caller.TakeEventsUntil(CH_NONE);
        listener.TakeEventsUntil(CH_NONE);
        // 1048576 bytes make 104 messages of 10000 and one of 8576, so 105 in each direction. The
        // last confirmations may arrive after Pump has returned, hence the wait.
        return caller.confirmed.size() == 105 && listener.confirmed.size() == 105;
    }));
    EXPECT_EQ(caller.confirmed.back(), 105u);
    EXPECT_EQ(pair.clientLink->GetState(), OEP_ONLINE_S);
    EXPECT_EQ(pair.serverLink->GetState(), OEP_ONLINE_S);
    EXPECT_EQ(pair.clientLink->GetLastError(), OEP_ERR_NONE);
    EXPECT_EQ(pair.serverLink->GetLastError(), OEP_ERR_NONE);
}

TEST_F(OEPLinkPairTest, IdleLinksCostNoCpu) {
    auto channels = std::make_unique<UserChannelC[]>(2);  // outlive the links they are registered on
    UserChannelC& caller = channels[0];
    UserChannelC& listener = channels[1];
    auto pairHolder = std::make_unique<LinkPairC>(TestOptions(), TestOptions());
    LinkPairC& pair = *pairHolder;
    ASSERT_TRUE(pair.Connect());
    OpenPort11(pair, caller, listener);
    // Taken after the port is open, so connecting does not count. The limit of 50000 microseconds
    // over 2 seconds is 2.5 percent of one processor, for all threads of the process together.
    const int64_t before = ProcessCpuMicros();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_LT(ProcessCpuMicros() - before, 50000);
}

}  // namespace
