/*
 * Runs two secure channels against each other over in-memory transports and checks the handshake,
 * the data each user receives and the bytes that crossed the transports. The usual path is to
 * build a pair, set parameters or random values, open both sides, wait until both report open, and
 * then send. The user objects record what arrives, so a check first waits for the expected count
 * and then compares. A few tests use a lone channel without a transport and look only at return
 * values and errors.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/resource.h>

#include <string>
#include <string_view>

#include "YSSChannelPair.h"
#include "foundation/Trace.h"
#include "net/transport/tests/TraceCapture.h"

using namespace yss_test;

namespace {

// Needs an opened pair and at least 1032 bytes, because the probes are cut from offsets 1000 to
// 1031. A failed wait returns from this helper only, so the calling test goes on.
void ExpectDataBothWays(ChannelPairC& pair, size_t bytes) {
    const Bytes fromA = Pattern(bytes, 1), fromB = Pattern(bytes, 2);
    SendAll(*pair.a, fromA);
    SendAll(*pair.b, fromB);
    ASSERT_TRUE(pair.userB->WaitReceived(bytes));
    ASSERT_TRUE(pair.userA->WaitReceived(bytes));
    EXPECT_EQ(pair.userB->Received(), fromA);
    EXPECT_EQ(pair.userA->Received(), fromB);
    // On the wire the data is enciphered.
    const Bytes probe(fromA.begin() + 1000, fromA.begin() + 1032);
    EXPECT_FALSE(Contains(pair.transportA.Wire(), probe));
    const Bytes probeB(fromB.begin() + 1000, fromB.begin() + 1032);
    EXPECT_FALSE(Contains(pair.transportB.Wire(), probeB));
}

}  // namespace

class YSSHandshake : public ::testing::TestWithParam<bool> {};

TEST_P(YSSHandshake, BothRolesOpenAndCarryDataOneByteAtATime) {
    auto pairHolder = std::make_unique<ChannelPairC>();
    ChannelPairC& pair = *pairHolder;
    const bool aIsClient = GetParam();
    // With true, A draws 100 and B 900, so A has the smaller value and is the client; with false
    // the roles swap.
    pair.ForceRandom(aIsClient ? 100 : 900, aIsClient ? 900 : 100);
    pair.Open();
    ASSERT_TRUE(pair.WaitOpened());
    EXPECT_EQ(pair.a->GetLastError(), YSSE_UKNOWN);
    ExpectDataBothWays(pair, 20000);
    YSSTransferCountsC counts;
    pair.a->GetTransferCounts(&counts);
    // The counts cover user data alone: the handshake also crossed the transport, yet both totals
    // are exactly 20000.
    EXPECT_EQ(counts.sent, 20000u);
    EXPECT_EQ(counts.received, 20000u);
}

INSTANTIATE_TEST_SUITE_P(Roles, YSSHandshake, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "AIsClient" : "AIsServer"; });

TEST(YSSChannel, FramedDataModeCarriesDataToo) {
    YSSParametersC parameters = LinkParameters();
    parameters.ModeByte = 0;  // data packets instead of the raw stream
    auto pairHolder = std::make_unique<ChannelPairC>(parameters, parameters);
    ChannelPairC& pair = *pairHolder;
    pair.Open();
    ASSERT_TRUE(pair.WaitOpened());
    ExpectDataBothWays(pair, 20000);
}

TEST(YSSChannel, WithoutHighSecurityTheDataStaysClear) {
    YSSParametersC parameters = LinkParameters();
    parameters.HighSecurity = 0;
    auto pairHolder = std::make_unique<ChannelPairC>(parameters, parameters);
    ChannelPairC& pair = *pairHolder;
    pair.Open();
    ASSERT_TRUE(pair.WaitOpened());
    const Bytes data = Pattern(5000, 7);
    SendAll(*pair.a, data);
    ASSERT_TRUE(pair.userB->WaitReceived(data.size()));
    EXPECT_EQ(pair.userB->Received(), data);
    // Finding 64 sent bytes here also shows that the same search, used in the enciphered tests,
    // does find clear data when it is there.
    EXPECT_TRUE(Contains(pair.transportA.Wire(), Bytes(data.begin(), data.begin() + 64)));
}

TEST(YSSChannel, DataQueuedBeforeOpeningGoesOutInOrder) {
    auto pairHolder = std::make_unique<ChannelPairC>();
    ChannelPairC& pair = *pairHolder;
    const Bytes first = Pattern(3000, 3), second = Pattern(3000, 4);
    // Send gives 0 for refused data as well, so the return value alone does not prove queuing; the
    // 6000 bytes received after opening do.
    EXPECT_EQ(pair.a->Send(first.data(), 3000, 1, 0), 0);  // not ready: queued
    EXPECT_EQ(pair.a->Send(second.data(), 3000, 2, 0), 0);
    pair.Open();
    ASSERT_TRUE(pair.WaitOpened());
    ASSERT_TRUE(pair.userB->WaitReceived(6000));
    Bytes expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(pair.userB->Received(), expected);
}

TEST(YSSChannel, SendRefusesNullAndOversizedData) {
    auto pairHolder = std::make_unique<ChannelPairC>();
    ChannelPairC& pair = *pairHolder;
    Bytes big(YSSChannelClass::kMaxSendLength + 1);
    EXPECT_EQ(pair.a->Send(nullptr, 10, 1, 0), 0);
    EXPECT_EQ(pair.a->Send(big.data(), static_cast<uint32_t>(big.size()), 1, 0), 0);
}

TEST(YSSChannel, SecondOpenReportsResultZero) {
    auto pairHolder = std::make_unique<ChannelPairC>();
    ChannelPairC& pair = *pairHolder;
    pair.Open();
    ASSERT_TRUE(pair.WaitOpened());
    ASSERT_TRUE(pair.a->Open(nullptr));
    // The second Open returns true and its outcome arrives as a recorded result. The wait is
    // asserted first because front() on an empty container is undefined.
    ASSERT_TRUE(pair.userA->WaitResult());
    EXPECT_EQ(pair.userA->Results().front(), 0u);
}

TEST(YSSChannel, OnlyHighSecurityMovesToTheSecondKeyHalf) {
    for (uint8_t highSecurity : {0, 1}) {
        TraceCapture trace(3, TRACE_MASK_YSS);
        YSSParametersC parameters = LinkParameters();
        parameters.HighSecurity = highSecurity;
        {
            // The inner scope destroys the pair before the trace is read, so the text also holds
            // whatever was written while the channels closed.
            auto pairHolder = std::make_unique<ChannelPairC>(parameters, parameters);
    ChannelPairC& pair = *pairHolder;
            pair.ForceRandom(10, 20);
            pair.Open();
            ASSERT_TRUE(pair.WaitOpened());
        }
        const std::string text = trace.Text();
        // The use of the second key half is seen only through trace texts, so rewording those
        // messages breaks this test even if the key handling stays the same.
        const bool clientUsedK2 = text.find("Handle_YFC_STREAMTEST_Client") != std::string::npos;
        EXPECT_EQ(clientUsedK2, highSecurity == 1) << "high security " << int(highSecurity);
        EXPECT_EQ(text.find("SendStreamTestServer: K2") != std::string::npos, highSecurity == 1);
    }
}

TEST(YSSChannel, WithoutATransportTheForwardingOperationsGiveZero) {
    YSSChannelClass channel(40);
    EXPECT_FALSE(channel.Close());
    EXPECT_EQ(channel.Flush(), 0);
    EXPECT_EQ(channel.EnableRead(), 0);
    EXPECT_EQ(channel.EndOfTransfer(1), 0);
    EXPECT_FALSE(channel.GetInfo(nullptr));
    EXPECT_EQ(channel.LowerSend(reinterpret_cast<const uint8_t*>("x"), 1, 0, 0, nullptr), 0);
    EXPECT_FALSE(channel.LowerConfirm(0));
    EXPECT_FALSE(channel.ReceiveResponse(0));
    EXPECT_FALSE(channel.ReceiveResponse(5));  // nothing was handed out
    EXPECT_EQ(channel.GetMaxPacketSize(), 4096u);
    EXPECT_EQ(channel.GetEvent(nullptr), CH_NONE);
    YSSParametersC parameters;
    EXPECT_FALSE(channel.GetParameters(nullptr));
    EXPECT_FALSE(channel.SetParameters(nullptr));
    ASSERT_TRUE(channel.GetParameters(&parameters));
    EXPECT_EQ(parameters.MaxDataSize, 8192u);
}

TEST(YSSChannel, MalformedStreamKeySettingRefusesTheOpen) {
    // The variable is set only around the constructor, so the bad value is read there and
    // remembered until Open refuses.
    setenv("ORDOPARAM_YSS_STREAM_KEY", "not-hex", 1);
    YSSChannelClass channel(41);
    unsetenv("ORDOPARAM_YSS_STREAM_KEY");
    EXPECT_FALSE(channel.Open(nullptr));
    EXPECT_EQ(channel.GetLastError(), YSSE_INTERNAL_ERROR);
    EXPECT_NE(std::string(channel.GetLastErrorText().CStr()).find("ORDOPARAM_YSS_STREAM_KEY"), std::string::npos);
}

TEST(YSSChannel, AnOpenIdleChannelPairUsesNoCpu) {
    auto pair = std::make_unique<ChannelPairC>();
    pair->Open();
    ASSERT_TRUE(pair->WaitOpened());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the last retry timer, if any, has run
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    getrusage(RUSAGE_SELF, &after);
    // Adds user and system time in microseconds: 1 s plus 20000 and 5000 gives 1025000.
    // RUSAGE_SELF counts the whole process, so work on any thread is included. The limit of 50000
    // is 5 percent of one core over the second slept.
    auto micros = [](const rusage& u) {
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000000LL + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
    };
    EXPECT_LT(micros(after) - micros(before), 50000);
}
